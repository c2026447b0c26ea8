#include "config/ConfigLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "config/NamedColors.h"
#include "config/WebLink.h"

namespace {

// Every control lies inside its parent's box (pages are the page control's
// inside, so they are left out), and parents come before their children.
TEST(ConfigLayout, ControlsFitTheirParents) {
  for (const TControlLayout& c : ConfigLayout()) {
    SCOPED_TRACE(c.Name);
    if (c.Id == ciDistributeConfigForm) continue;
    const TControlLayout& parent = ControlLayout(c.Parent);
    EXPECT_LT(parent.Id, c.Id);
    if (parent.Kind == ckPage || c.Kind == ckPage || c.Bounds.IsEmpty()) continue;
    const TRect inside = TRect::FromSize(0, 0, parent.Bounds.Width(), parent.Bounds.Height());
    EXPECT_EQ(c.Bounds.Intersected(inside), c.Bounds);
  }
}

TEST(ConfigLayout, MakerLinkSitsInTheBlankOfItsSentence) {
  const std::string text = ControlLayout(ciLabel4).Caption;
  const auto open = text.find('(');
  ASSERT_NE(open, std::string::npos);
  EXPECT_EQ(text.substr(open + 1), std::string(36, ' ') + ")");
  EXPECT_TRUE(IsWebAddress(ControlLayout(ci_TextWebsite).Caption));
}

TEST(NamedColors, ListedAndCustomColours) {
  ASSERT_TRUE(NamedColorIndex(clBlack).has_value());
  EXPECT_STREQ(NamedColors()[*NamedColorIndex(clBlack)].Name, "Black");
  EXPECT_STREQ(NamedColors()[*NamedColorIndex(0x0000FF)].Name, "Red");
  EXPECT_FALSE(NamedColorIndex(0x123456).has_value());
  // Shown as a web colour: red first.
  EXPECT_EQ(CustomColorName(0x123456), "Custom #563412");
}

TEST(WebLink, OnlyWebAddressesOpen) {
  struct TCase {
    const char* Text;
    bool Open;
  };
  const TCase cases[] = {
      {"http://www.example.com", true},
      {"https://example.com/a?b=c", true},
      {"HTTP://EXAMPLE.COM", true},
      {"www.example.com", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"C:\\Windows\\notepad.exe", false},
      {"javascript:alert(1)", false},
      {"http://a.example b", false},
      {"http://a.example\n", false},
      {"", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsWebAddress(c.Text), c.Open) << c.Text;
}

// Authors often write their website without a scheme; "www." addresses open
// as http addresses, everything else that is not http(s) stays unopened.
TEST(WebLink, AddressHandedToTheDesktop) {
  struct TCase {
    const char* Text;
    const char* Opened;
  } cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"WWW.Example.com/photos?a=b", "http://WWW.Example.com/photos?a=b"},
      {"https://example.com", "https://example.com"},
      {"http://www.example.com", "http://www.example.com"},
      {"www.", ""},
      {"www./etc/passwd", ""},
      {"www.example.com evil", ""},
      {"wwwexample.com", ""},
      {"example.com", ""},
      {"ftp://www.example.com", ""},
      {"file:///etc/passwd", ""},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(WebAddressToOpen(c.Text), c.Opened) << c.Text;
}

}  // namespace
