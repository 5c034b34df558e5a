#pragma once
// Starts the morva executable as a child process that the test can signal and wait for.
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Morva::App {

// The child's pid (below 0 when it could not be started); its standard output and error go to
// `log`. `environment` replaces this process's environment when given.
inline pid_t startMorva(std::vector<std::string> args, const std::filesystem::path& log,
                        std::vector<std::string>* environment = nullptr) {
    // Everything the child needs is made before the fork: after it only plain system calls.
    args.insert(args.begin(), MORVA_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (environment) {
        for (std::string& e : *environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    char** const env = environment ? envp.data() : environ;
    const std::string logPath = log.string();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(argv[0], argv.data(), env);
        ::_exit(127);
    }
    return child;
}

} // namespace Morva::App
