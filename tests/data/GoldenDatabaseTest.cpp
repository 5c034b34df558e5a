// The writer's bytes do not change: a small database written by an earlier build is kept in
// golden/small.lmr, and the same records written now must give the same bytes, and read back
// into the same records.
#include "CatalogTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Morva::Test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Guid guid(const char* text) {
    return *Guid::Parse(text);
}

Bytes goldenFile() {
    std::ifstream in(std::string(MORVA_SOURCE_DIR) + "/tests/data/golden/small.lmr", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records of the golden file: every stored value form, chunks, a two-byte string length,
// a derived kind, a resource, an IgnoreItem, settings, a null entry the writer skips, and a
// missing-resource list.
struct GoldenRecords {
    TestRecord rec;
    TestRecordDerived derived;
    TestResource res;
    Common::Rom::IgnoreItem ignore{"deleted"};
    TestSettings settings;

    GoldenRecords() {
        rec.guId = guid("00112233-4455-6677-8899-aabbccddeeff");
        rec.name = "Hërö 勇者";
        rec.value = -123456;
        rec.text = std::string(200, 'x');
        rec.ref = guid("ffeeddcc-bbaa-9988-7766-554433221100");
        rec.option = "!ReadOnly";
        rec.scale = -0.25f;
        rec.parts.resize(2);
        rec.parts[0].x = 1;
        rec.parts[0].y = 2;
        rec.parts[0].label = "one";
        rec.parts[1].x = 0x7FFFFFFF;
        rec.parts[1].y = -1;
        rec.parts[1].label = "";
        derived.guId = guid("10000000-0000-0000-0000-000000000001");
        derived.name = "derived";
        res.guId = guid("20000000-0000-0000-0000-000000000002");
        res.name = "tex";
        res.path = "res/a.png";
        ignore.guId = guid("30000000-0000-0000-0000-000000000003");
        settings.guId = guid("40000000-0000-0000-0000-000000000004");
        settings.name = "settings";
        settings.allowExport = false;
        settings.notAllowExportResources = {res.guId};
        settings.dlcList = {derived.guId, rec.guId};
    }
    std::vector<Common::Rom::RomItem*> list() { return {&rec, &derived, &res, &ignore, &settings, nullptr}; }
};

class GoldenDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerTestKinds(); }
};

TEST_F(GoldenDatabase, TheWriterProducesTheStoredBytes) {
    Bytes golden = goldenFile();
    ASSERT_FALSE(golden.empty()) << "golden/small.lmr is missing";

    // The missing-resource list comes from reading a file whose resource is not packaged.
    Catalog catalog;
    auto missing = makeResource("gone", "missing/a.png");
    missing->guId = guid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    MemoryStream in = RawDatabase().chunk(SIG_TEST_RESOURCE, *missing).stream();
    catalog.load(in, Catalog::NEVER);
    catalog.lastUsedSwitch = 42;

    GoldenRecords records;
    MemoryStream out = MemoryStream::forWriting();
    ASSERT_EQ(catalog.save(records.list(), out, true), Catalog::RESULT_NOERROR);
    EXPECT_EQ(out.takeBuffer(), golden);
}

TEST_F(GoldenDatabase, TheStoredBytesReadBackIntoTheSameRecords) {
    MemoryStream in(goldenFile());
    Catalog catalog;
    ASSERT_EQ(catalog.load(in, Catalog::NEVER), Catalog::RESULT_NOERROR);
    EXPECT_EQ(catalog.lastUsedSwitch, 42);
    EXPECT_EQ(names(catalog.getFullList()),
              (std::vector<std::string>{"Hërö 勇者", "derived", "tex", "deleted", "settings"}));
    GoldenRecords expected;
    auto* rec = catalog.getItemFromGuid<TestRecord>(expected.rec.guId);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->text, expected.rec.text);
    EXPECT_EQ(rec->ref, expected.rec.ref);
    ASSERT_EQ(rec->parts.size(), 2u);
    EXPECT_EQ(rec->parts[1].x, 0x7FFFFFFF);
    EXPECT_EQ(rec->scale, -0.25f);
    auto* settings = catalog.getItemFromGuid<TestSettings>(expected.settings.guId);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->dlcList, expected.settings.dlcList);
    EXPECT_EQ(catalog.getGameSettings(), settings);
}

} // namespace
} // namespace Morva::Test
