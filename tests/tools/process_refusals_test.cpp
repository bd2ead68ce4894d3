// brinmar-process refuses what it cannot do right, naming the reason, and
// writes nothing for it: every case here once gave a file and exit 0.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch_directory.h"

namespace brinmar {
namespace {

namespace fs = std::filesystem;
const std::string examples = BRINMAR_EXAMPLES_DIR;

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct outcome {
    int status;
    std::string out, err;
};

// The test writes every argument itself; none holds a quote.
outcome brinmar_process(const testing::scratch_directory& dir, const std::string& arguments) {
    const std::string out = dir.path("stdout.txt"), err = dir.path("stderr.txt");
    const std::string command = "'" BRINMAR_PROCESS_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text_of(out), text_of(err)};
}

class ProcessRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(brinmar_process(dir, "decode --dev '" + examples + "/hyp_example.dev' '" + examples +
                                           "/hyp_example.bin' -o '" + dir.path("") + "'")
                      .status,
                  0);
        ASSERT_EQ(brinmar_process(dir, "decode --dev '" + examples + "/flt_example.dev' '" + examples +
                                           "/flt_example.bin' -o '" + dir.path("") + "'")
                      .status,
                  0);
    }
    std::string hyp() const { return dir.path("hyp_example.dat"); }
    std::string flt() const { return dir.path("flt_example.dat"); }

    testing::scratch_directory dir;
};

TEST_F(ProcessRefusals, RefusedWithTheReasonAndNoFile) {
    const struct {
        const char* name;
        std::string arguments;
        std::string message;
    } cases[] = {
        {"the residual fit on the nine-channel meter", "'" + flt() + "' --residual --temperature-correction",
         "The residual temperature correction needs at least two channels between 710 and 750 nm; this data set has 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path("out.dat"));
        const outcome r = brinmar_process(dir, "process " + c.arguments + " -o '" + dir.path("out.dat") + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path("out.dat")));
    }
}

}  // namespace
}  // namespace brinmar
