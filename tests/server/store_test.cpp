// The storage rules, run on the embedded SQLite file and on a real PostgreSQL server (started by
// the test run; see tools/postgres-test.sh).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <thread>

#include "server/SaveId.h"
#include "server/Store.h"
#include "support/Headless.h"

using namespace lidomere::cloud;

namespace {

// The PostgreSQL URL the test run wrote, or nothing (and why) when there is none.
std::optional<std::string> postgresUrl(std::string& why) {
    // The variable holds the path of a file, and the URL is that file's first line. Both a missing
    // variable and a missing URL end in nullopt with a reason in `why`.
    const char* file = std::getenv("LIDOMERE_TEST_POSTGRES_URL_FILE");
    if (!file) {
        why = "PostgreSQL tests run through ctest (server.postgres), which starts a server";
        return std::nullopt;
    }
    std::ifstream in(file);
    std::string url;
    if (!std::getline(in, url) || url.empty()) {
        why = "PostgreSQL could not be installed or started here (see server.postgres.start's output)";
        return std::nullopt;
    }
    return url;
}

// The parameter picks the database. "sqlite" gives each test a new file in its own folder; any
// other value takes the PostgreSQL branch, where the tests share one server and so must be emptied
// first.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "sqlite") {
            _store = openStore("sqlite:" + testsupport::makeTempDir("store") + "/cloud.db", 4);
            return;
        }
        std::string why;
        auto url = postgresUrl(why);
        // A skip in SetUp returns from it at once and keeps GoogleTest from running the test body,
        // so the null `_store` is not used.
        if (!url) GTEST_SKIP() << why;
        // Rows outlive a test on the server. expire() removes what is older than its cutoff, so
        // the largest possible time clears both saves and reports.
        _store = openStore(*url, 4);
        // Every test starts from empty tables.
        _store->expire(std::numeric_limits<std::int64_t>::max());
    }
    std::unique_ptr<Store> _store;
};

TEST_P(StoreTest, KeepsWhatItStoresByKindAndIdAndRefusesATakenId) {
    const std::string id = SaveId::generate();
    ASSERT_TRUE(_store->insert(Kind::Save, id, R"({"data":{"a":1}})", 1000));
    // A taken ID is reported by returning false, not by throwing, and the find below proves the
    // first body was not overwritten.
    EXPECT_FALSE(_store->insert(Kind::Save, id, R"({"data":{"b":2}})", 1001));
    EXPECT_EQ(_store->find(Kind::Save, id, 0), R"({"data":{"a":1}})");
    // Saves and reports are apart: the same ID may name one of each.
    EXPECT_FALSE(_store->find(Kind::Report, id, 0));
    EXPECT_TRUE(_store->insert(Kind::Report, id, R"({"message":"x"})", 1000));
    EXPECT_EQ(_store->find(Kind::Report, id, 0), R"({"message":"x"})");
    EXPECT_FALSE(_store->find(Kind::Save, SaveId::generate(), 0));
}

TEST_P(StoreTest, QuotesAndSqlInIdsAndBodiesAreJustText) {
    // Pasted into a statement, this ID would close the string literal and drop the table.
    const std::string id = "'); DROP TABLE saves; --";
    // In a raw string the backslashes stay as they are, so the body has to come back with its JSON
    // escapes unchanged.
    const std::string body = R"({"data":{"note":"it's \"quoted\" -- ; DROP TABLE reports; \u00e9"}})";
    ASSERT_TRUE(_store->insert(Kind::Save, id, body, 5));
    EXPECT_EQ(_store->find(Kind::Save, id, 0), body);
    // As part of a condition this would match every row; with one save stored, finding nothing
    // shows that it was compared as a value.
    EXPECT_FALSE(_store->find(Kind::Save, "' OR '1'='1", 0));
    // Both tables are still there.
    EXPECT_TRUE(_store->insert(Kind::Report, SaveId::generate(), "{}", 5));
}

TEST_P(StoreTest, OldRowsAreNeitherFoundNorKept) {
    const std::string old = SaveId::generate(), fresh = SaveId::generate(), report = SaveId::generate();
    ASSERT_TRUE(_store->insert(Kind::Save, old, "{}", 100));
    ASSERT_TRUE(_store->insert(Kind::Save, fresh, "{}", 200));
    ASSERT_TRUE(_store->insert(Kind::Report, report, "{}", 150));
    // The last argument of find() is a cutoff time: the row from 100 is hidden at 101 while still
    // in the table, before expire() has run.
    EXPECT_FALSE(_store->find(Kind::Save, old, 101));
    EXPECT_TRUE(_store->find(Kind::Save, fresh, 101));
    // One call covers both kinds: the save from 100 and the report from 150 go, the save from 200
    // stays, which makes 2.
    EXPECT_EQ(_store->expire(180), 2);
    // Cutoff 0 hides none of these rows by age, so a miss here means that the row was deleted.
    EXPECT_FALSE(_store->find(Kind::Save, old, 0));
    EXPECT_FALSE(_store->find(Kind::Report, report, 0));
    EXPECT_TRUE(_store->find(Kind::Save, fresh, 0));
}

// Eight threads share a store opened with 4, making 320 inserts in all. `ids` gets its full size
// beforehand and each thread appends to its own slot, so the test needs no lock.
TEST_P(StoreTest, ManyThreadsStoringAtOnceLoseNothing) {
    constexpr int kThreads = 8, kEach = 40;
    std::vector<std::vector<std::string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string id = SaveId::generate();
                // The number differs for each insert: thread 2 at i = 5 writes 85. A body stored
                // under another thread's ID would therefore show up below.
                if (_store->insert(Kind::Save, id, "{\"n\":" + std::to_string(t * kEach + i) + "}", 10))
                    ids[t].push_back(id);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        // A refused insert leaves its slot short. Stopping here also keeps the index below in
        // range.
        ASSERT_EQ(ids[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(_store->find(Kind::Save, ids[t][i], 0), "{\"n\":" + std::to_string(t * kEach + i) + "}");
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, ::testing::Values("sqlite"));
// SetUp doesn't compare this value with anything; it just has to differ from "sqlite".
INSTANTIATE_TEST_SUITE_P(Postgres, StoreTest, ::testing::Values("postgresql"));

TEST(StoreOpen, NamesWhatItCannotOpen) {
    // An unknown scheme, an empty path and a folder that doesn't exist. An exception of another
    // type than StoreError would escape the catch and fail the test.
    for (const std::string database : {"mysql://x", "sqlite:", "sqlite:/nonexistent-dir/x/cloud.db"}) {
        try {
            (void)openStore(database, 1);
            ADD_FAILURE() << database << " opened";
        } catch (const StoreError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
}

TEST(SaveIdTest, FreshIdsAreTypeableUniqueAndUseTheWholeAlphabet) {
    std::set<std::string> seen;
    std::set<char> symbols;
    // With this many IDs, a symbol that generate() can produce is practically certain to turn up,
    // so the alphabet check after the loop does not fail by chance.
    for (int i = 0; i < 20000; ++i) {
        const std::string id = SaveId::generate();
        ASSERT_EQ(id.size(), SaveId::kLength);
        for (char c : id) {
            ASSERT_NE(SaveId::kAlphabet.find(c), std::string_view::npos) << id;
            symbols.insert(c);
        }
        EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
    }
    EXPECT_EQ(symbols.size(), SaveId::kAlphabet.size());
    for (char lookalike : {'0', 'O', '1', 'I'}) EXPECT_EQ(SaveId::kAlphabet.find(lookalike), std::string_view::npos);
}

TEST(SaveIdTest, TypedIdsAreNormalisedOrRefused) {
    // An empty expected string means refused. The path and the quoted text are both ten characters
    // long, the accepted length, so it must be their characters that get them refused.
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEFGH23", "ABCDEFGH23"},
        {" abcd efgh23\t", "ABCDEFGH23"},
        {"ABCDEFGH2", ""},                     // too short
        {"ABCDEFGH234", ""},                   // too long
        {"ABCDEFGH2O", ""},                    // a letter the alphabet leaves out
        {"../../etc/", ""},
        {"'OR'1'='1'", ""},
        {"", ""},
    };
    for (const auto& [typed, expected] : cases) EXPECT_EQ(SaveId::normalise(typed), expected) << typed;
}

}  // namespace
