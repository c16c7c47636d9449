#pragma once
// An editor of two boxes with nothing in its call log yet, and its application object: where the tests of
// what the editor offers tests (its call log, fault plan and call limits) start.

#include <gtest/gtest.h>

#include <functional>

#include "Fixtures.h"
#include "automation/AutomationError.h"
#include "automation/OleVariant.h"
#include "simulator/dispatch/Editor.h"

namespace simulator::testing {

class EditorForTests : public ::testing::Test {
protected:
  EditorForTests() { editor.Log().Clear(); }

  // The code of the automation error that `call` throws; S_OK when it throws none.
  HRESULT CodeOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const automation::AutomationError& e) {
      return e.Code();
    }
    return S_OK;
  }

  Editor editor{TwoBoxes()};
  automation::OleVariant app = editor.Application();
};

}  // namespace simulator::testing
