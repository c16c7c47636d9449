/*
 * Pins the arithmetic behind the form layout with plain numbers and without creating a window:
 * rounding, scaling from the design density, the height of edit boxes, the need for scroll bars,
 * and the full stop added to error texts. The scaling rows rest on the rounding that the first
 * test fixes. A failing row is named through SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "ui/ErrorReport.h"
#include "ui/Layout.h"

namespace {

using ui::Bounds;
using ui::Size;

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  struct Row {
    int a, b, c, expected;
  };
  // 11 * 120 / 96 is 13.75 and gives 14; 7 / 2 is 3.5 and gives 4, or -4 when one factor is
  // negative. The last row's product, 6000000000, does not fit in 32 bits though its quotient
  // does, so the product needs a wider type.
  for (const Row& row : {Row{11, 120, 96, 14}, Row{11, 144, 96, 17}, Row{7, 1, 2, 4}, Row{-7, 1, 2, -4},
                         Row{7, -1, 2, -4}, Row{5, 1, 3, 2}, Row{0, 5, 3, 0}, Row{2000000000, 3, 4, 1500000000}}) {
    SCOPED_TRACE(testing::Message() << row.a << " * " << row.b << " / " << row.c);
    EXPECT_EQ(ui::MulDiv(row.a, row.b, row.c), row.expected);
  }
}

struct DensityRow {
  const char* label;
  int ppi;
  int textHeight;
  int formFontHeight;  // of an 11-pixel design font
  Bounds edit;         // of the design bounds {10, 80, 81, 21}
  int ownFontHeight;   // of an 11-pixel own font
};

TEST(Scaling, FitsTheDesignToTheDisplay) {
  const Bounds design{10, 80, 81, 21};
  // Two ratios are at work: the form's font scales by ppi / 96, the controls and their own fonts
  // by text height / 13. With text 16 the left edge 10 becomes 12.3, so 12, and the width 81
  // becomes 99.7, so 100.
  for (const DensityRow& row : {
           DensityRow{"design density", 96, 13, 11, {10, 80, 81, 21}, 11},
           DensityRow{"120 ppi, text 16", 120, 16, 14, {12, 98, 100, 26}, 14},
           DensityRow{"144 ppi, text 20", 144, 20, 17, {15, 123, 125, 32}, 17},
           // The ppi changed but the font happens to measure 13: nothing but the form's font moves.
           DensityRow{"120 ppi, text 13", 120, 13, 14, {10, 80, 81, 21}, 11},
       }) {
    SCOPED_TRACE(row.label);
    const ui::Scaling scaling(row.ppi, row.textHeight);
    EXPECT_EQ(ui::Scaling::FormFont(ui::Font{.height = 11}, row.ppi).height, row.formFontHeight);
    EXPECT_EQ(scaling.ControlBounds(design), row.edit);
    EXPECT_EQ(scaling.ControlFont(ui::Font{.height = 11, .bold = true}).height, row.ownFontHeight);
    EXPECT_TRUE(scaling.ControlFont(ui::Font{.height = 11, .bold = true}).bold);
  }
}

TEST(Layout, EditHeightFollowsTheTextHeight) {
  // Both results are the text height plus 8.
  EXPECT_EQ(ui::EditHeight(13), 21);
  EXPECT_EQ(ui::EditHeight(16), 24);
}

TEST(Layout, ScrollBarsAppearOnlyWhenTheControlsDoNotFit) {
  struct Row {
    const char* label;
    Size client;
    bool horizontal, vertical;
  };
  const Size extent{200, 101};
  const Size bar{17, 17};
  // A bar takes 17 pixels from the other direction: a client area of {150, 110} needs the
  // horizontal bar, which leaves 93 of the 101 pixels of height, so the vertical bar follows.
  for (const Row& row : {
           Row{"fits", {210, 111}, false, false},
           Row{"fits exactly", {200, 101}, false, false},
           Row{"too narrow", {150, 150}, true, false},
           Row{"too low", {250, 90}, false, true},
           Row{"too narrow, and the bar covers the bottom", {150, 110}, true, true},
           Row{"too low, and the bar covers the right", {210, 90}, true, true},
           Row{"too small both ways", {100, 50}, true, true},
       }) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ui::NeededScrollBars(row.client, extent, bar), (ui::ScrollBarsNeeded{row.horizontal, row.vertical}));
  }
}

TEST(ErrorReportText, AppendsAFullStopAfterCharactersThatSortAfterIt) {
  struct Row {
    const char* message;
    const char* shown;
  };
  // Only the last character decides: above '.' in byte order it gets a full stop, otherwise the
  // text stays as it is, and an empty text stays empty.
  for (const Row& row : {
           Row{"abc", "abc."},
           Row{"abc.", "abc."},
           Row{"abc!", "abc!"},  // '!' sorts before '.'
           Row{"x:", "x:."},     // ':' sorts after '.'
           Row{"x-", "x-"},      // '-' is just before '.'
           Row{"x/", "x/."},     // '/' is just after '.'
           Row{"Invalid variant operation", "Invalid variant operation."},
           Row{"ends in space ", "ends in space "},
           Row{"caf\xC3\xA9", "caf\xC3\xA9."},  // a UTF-8 letter is above '.', not a negative char
           Row{"", ""},
       }) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(ui::ErrorReportText(row.message), row.shown);
  }
}

}  // namespace
