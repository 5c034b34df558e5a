# The whole demo path plays about nine thousand frames, in-process and twice through the
# executable, and slower under the sanitizers: those tests get longer than the others.
set_tests_properties(WholePath.EveryCheckpointShowsWhatAPlayerExpects
                     WholePath.TheThreeDLegWinsOnTheStage
                     WholePathRun.TwoRunsOfTheExecutableEndAlikeByteForByte PROPERTIES TIMEOUT 1500)
