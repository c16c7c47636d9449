/*
 * Supplies the form that both the headless and the Win32 tests build, so its bounds, captions and
 * tab order are numbers those tests repeat; a control changed here changes what they expect. The
 * constructor describes the form and adds its controls. Each handler first appends to events and
 * then runs the callback a test has installed, if there is one.
 */
#pragma once
// A form laid out like the tool's window, with handlers that record what they saw: the picture
// first, the focusable controls created out of tab order.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/Toolkit.h"

namespace sample {

inline const ui::Font BoldFont{.height = 11, .bold = true};
inline const ui::Font YellowFont{.height = 11, .bold = true, .color = ui::Color::Rgb(255, 255, 0)};

class SampleForm : public ui::Form {
public:
  SampleForm()
      : ui::Form({.bounds = {200, 108, 218, 138},
                  .caption = "Sample",
                  .color = ui::Color::Rgb(128, 0, 0),
                  .font = BoldFont,
                  .icon = "MAINICON",
                  .onCreate = ui::Handler(this, &SampleForm::FormCreate)}) {
    // Add returns a plain pointer to a control that the form keeps in Controls(). The order of
    // these calls is the order of that list, and the Win32 tests pair child windows with it by
    // index.
    Picture = Add<ui::Image>({.bounds = {110, 10, 90, 30},
                              .bitmap = "LOGO",
                              .hint = "home page",
                              .cursor = ui::Cursor::HandPoint,
                              .onDblClick = ui::Handler(this, &SampleForm::PictureDblClick)});
    Go = Add<ui::Button>({.bounds = {115, 80, 71, 21},
                          .caption = "GO",
                          .hint = "Go",
                          .tabOrder = 0,
                          .onClick = ui::Handler(this, &SampleForm::GoClick)});
    Caption = Add<ui::Label>({.bounds = {10, 60, 48, 13}, .caption = "OFFSET", .font = YellowFont});
    X = Add<ui::SpeedButton>({.bounds = {10, 30, 21, 21}, .caption = "X", .hint = "x", .groupIndex = 1});
    Y = Add<ui::SpeedButton>({.bounds = {40, 30, 21, 21}, .caption = "Y", .hint = "y", .groupIndex = 1});
    Z = Add<ui::SpeedButton>({.bounds = {70, 30, 21, 21}, .caption = "Z", .hint = "z", .groupIndex = 1, .down = true});
    Box = Add<ui::Edit>({.bounds = {10, 80, 81, 21}, .text = "0.2", .hint = "length", .tabOrder = 1});
    Check = Add<ui::CheckBox>(
        {.bounds = {118, 53, 17, 15}, .caption = "Check", .hint = "check", .tabOrder = 2, .checked = true});
  }

  void FormCreate(ui::Object* sender) {
    events.push_back("create");
    createSender = sender;
    controlsAtCreate = Controls().size();
    visibleAtCreate = Visible();
    // This callback is static because it runs while the form is being created, before a test has a
    // form whose member it could set. An empty one is skipped.
    if (onCreate) onCreate();
  }
  void GoClick(ui::Object* sender) {
    // Recorded before the callback, so a click whose callback throws is still counted.
    events.push_back("go");
    EXPECT_EQ(sender, Go);
    if (onGo) onGo();
  }
  void PictureDblClick(ui::Object*) {
    events.push_back("picture");
    if (onPicture) onPicture();
  }

  ui::Image* Picture;
  ui::Button* Go;
  ui::Label* Caption;
  ui::SpeedButton* X;
  ui::SpeedButton* Y;
  ui::SpeedButton* Z;
  ui::Edit* Box;
  ui::CheckBox* Check;

  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  // What the handlers saw and do; set by the tests before the handlers run.
  static inline std::function<void()> onCreate;
  std::function<void()> onGo;
  std::function<void()> onPicture;
  std::vector<std::string> events;
  ui::Object* createSender = nullptr;
  std::size_t controlsAtCreate = 0;
  // Starts at the opposite of what the tests expect, so a handler that never ran is noticed.
  bool visibleAtCreate = true;
};

}  // namespace sample
