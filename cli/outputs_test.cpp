// What both programs do with an output they must not or cannot write.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/raster_output.hpp"
#include "cli/roll_nest.hpp"
#include "cli/svg_out.hpp"
#include "common/files.hpp"
#include "common/test_support.hpp"

namespace tw_raster {
namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;

const fs::path TESTDATA = fs::path(CLI_TESTDATA);

struct Program {
  std::string name;
  std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)> main;
};

// Runs each program in a folder holding parts.svg, with an optimizer double that notes whether
// the search began.
class Outputs : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    fs::current_path(dir.path());
    fs::copy_file(TESTDATA / "three_parts.svg", dir / "parts.svg");
    drawing_ = common::read_file(dir / "parts.svg");
  }
  void TearDown() override { fs::current_path(old_dir_); }

  std::vector<Program> programs() {
    auto search = [this](const optimizer::StripPackingInstance& inst,
                         const optimizer::StripPackingConfig&, std::stop_token) {
      searched = true;
      optimizer::StripPackingSolution sol{.width = 100};
      for (const optimizer::Item& item : inst.items)
        sol.placed_items.push_back({item.id, 0, {}});
      return sol;
    };
    return {
        {"tw_nest", [search](const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err) { return tw_nest::main(args, out, err, search); }},
        {"tw_raster", [](const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) { return main(args, out, err); }},
    };
  }

  // The folder's entries, so that a refused run is seen to leave nothing behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    return names;
  }

  common::TempDir dir;
  bool searched = false;
  std::string drawing_;

 private:
  fs::path old_dir_;
};

TEST_F(Outputs, AnOutputThatIsTheInputIsRefusedHoweverItIsNamed) {
  fs::create_hard_link(dir / "parts.svg", dir / "hard.svg");
  fs::create_symlink("parts.svg", dir / "soft.svg");
  const std::vector<std::string> before = entries();
  for (const Program& p : programs()) {
    for (const std::string& output :
         {std::string("parts.svg"), std::string("./parts.svg"), std::string("hard.svg"),
          std::string("soft.svg"), (dir / "parts.svg").string()}) {
      std::ostringstream out, err;
      EXPECT_EQ(p.main({"parts.svg", output}, out, err), FAILURE_STATUS) << p.name << output;
      EXPECT_EQ(out.str(), "") << p.name << output;
      EXPECT_EQ(err.str(), p.name + ": the output would overwrite the drawing it reads\n");
    }
    // The input named through a link is the same file too.
    std::ostringstream out, err;
    EXPECT_EQ(p.main({"soft.svg", "parts.svg"}, out, err), FAILURE_STATUS) << p.name;
    EXPECT_EQ(common::read_file(dir / "parts.svg"), drawing_);
    EXPECT_THAT(entries(), UnorderedElementsAreArray(before));
  }
  EXPECT_FALSE(searched);
}

TEST_F(Outputs, AnOutputThatCannotBeWrittenFailsBeforeTheDrawingIsRead) {
  ASSERT_EQ(0, ::mkfifo((dir / "pipe.svg").c_str(), 0600));
  const std::vector<std::string> before = entries();
  struct Case {
    std::string output;
    std::string message;
  };
  for (const Program& p : programs()) {
    for (const Case& c : {
             Case{"missing/out.svg", "cannot write missing/out.svg: No such file or directory"},
             Case{".", "cannot write .: Is a directory"},
             // A pipe nobody reads would hold the run for ever once the layout is done.
             Case{"pipe.svg", "cannot write pipe.svg: it is a pipe that no program is reading"},
         }) {
      std::ostringstream out, err;
      // The input is missing too: the output is found wanting first.
      EXPECT_EQ(p.main({"absent.svg", c.output}, out, err), FAILURE_STATUS);
      EXPECT_EQ(out.str(), "") << p.name << " " << c.output;
      EXPECT_EQ(err.str(), p.name + ": " + c.message + "\n");
    }
    EXPECT_THAT(entries(), UnorderedElementsAreArray(before));
  }
  EXPECT_FALSE(searched);
}

TEST_F(Outputs, APipeWithAReaderGetsTheDrawing) {
  const fs::path pipe = dir / "pipe.svg";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  for (const Program& p : programs()) {
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::ostringstream out, err;
    EXPECT_EQ(p.main({"parts.svg", "pipe.svg"}, out, err), 0) << p.name << err.str();
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_THAT(got, StartsWith("<?xml")) << p.name;
    EXPECT_TRUE(got.ends_with("</svg>")) << p.name;
  }
}

}  // namespace
}  // namespace tw_raster
