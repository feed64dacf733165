// The link opener opens only web and store links, through an argument vector.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/host/LinkOpener.h"

namespace {
using namespace engine;

// Replaces the link launcher with one that records argument vectors, so tests can see what would
// be started without opening anything. A link first passes the scheme and character check in
// openLink, and only then reaches the launcher, so an empty record proves a refusal. The launcher
// is process-wide state, which is why tests that replace it also reset it. Others call
// launchProgram directly to see how real programs are started.
struct Launches {
  std::vector<std::vector<std::string>> calls;
  Launches() {
    // The launcher keeps a pointer to this object, so the object must not be copied or moved while
    // installed.
    setLinkLauncher([this](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      return true;
    });
  }
  // Without this reset the launcher would go on writing to a destroyed vector.
  ~Launches() { setLinkLauncher({}); }
};

TEST(LinkOpener, OpensWebAndStoreLinksAsOneArgument) {
  Launches l;
  const char* ok[] = {
      "https://play.example.com/store/apps/details?id=com.studio.rooftop&hl=en",
      "http://example.com/",
      "market://details?id=com.studio.rooftop",
      "HTTPS://Example.com/rate#top",
  };
  for (const char* url : ok) EXPECT_TRUE(openLink(url)) << url;
  ASSERT_EQ(l.calls.size(), 4u);
  // The first link contains '&', where a shell would cut it; it has to arrive whole as one
  // argument.
  EXPECT_EQ(l.calls[0], (std::vector<std::string>{"xdg-open", ok[0]}));
}

TEST(LinkOpener, RefusesOtherSchemesAndShellCharacters) {
  Launches l;
  Log::clear();
  // Covers foreign schemes, shell characters, control and non-ASCII bytes, missing hosts or
  // schemes, and a leading dash that a program could take for an option.
  const char* refused[] = {
      "file:///etc/passwd",
      "FILE:///etc/passwd",
      "javascript:alert(1)",
      "https://example.com/;rm -rf ~",
      "https://example.com/$(id)",
      "https://example.com/`id`",
      "https://example.com/a|b",
      "https://example.com/a>b",
      "https://example.com/\nrm",
      "https://example.com/ a",
      "https://exa\x7Fmple.com",
      "https://example.com/\xC3\xA9",
      "https:///path-only",
      "https:",
      "market:",
      "no-scheme",
      "",
      "-https://example.com",
  };
  for (const char* url : refused) {
    EXPECT_FALSE(linkAllowed(url)) << url;
    EXPECT_FALSE(openLink(url)) << url;
  }
  // Each character here is acceptable; the link is refused for its length of 20 + 3000 = 3020.
  EXPECT_FALSE(openLink(std::string("https://example.com/") + std::string(3000, 'a')));
  EXPECT_TRUE(l.calls.empty());
  auto lines = Log::tail();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("link refused (scheme 'file:'"), std::string::npos) << lines.front();
  // The refused link is logged without its control characters.
  for (auto& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(LinkOpener, DefaultLauncherTakesArgvWithoutAShell) {
  EXPECT_TRUE(launchProgram({"true"}));
  // With a shell this would run `true`; as a program name it does not exist.
  EXPECT_FALSE(launchProgram({"no-such-program;true"}));
  // An empty vector names no program and must fail without reading a first element.
  EXPECT_FALSE(launchProgram({}));
}
}  // namespace

namespace {
TEST(LinkOpener, MissingOpenerIsLoggedPlainly) {
  engine::Log::clear();
  EXPECT_FALSE(engine::launchProgram({"rooftop-no-such-opener", "https://example.com/"}));
  EXPECT_TRUE(engine::Log::contains("link opener: there is no rooftop-no-such-opener on this system; the link is not opened"));
}

TEST(LinkOpener, RecordingStandInOpensNothing) {
  engine::Log::clear();
  engine::recordLinksInstead();
  EXPECT_TRUE(engine::openLink("market://details?id=x"));
  EXPECT_FALSE(engine::openLink("file:///etc/passwd"));  // still refused first
  // Only the accepted link is recorded, as the check comes before the recorder.
  EXPECT_EQ(engine::recordedLinks(), std::vector<std::string>{"market://details?id=x"});
  EXPECT_TRUE(engine::Log::contains("[host] link open requested (stand-in, not opened): market://details?id=x"));
  // Ends the recording, which would otherwise carry over into later tests.
  engine::setLinkLauncher({});
}
}  // namespace
