#include "Remote.h"

#include "Check.h"
#include "Process.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

namespace e2e {
namespace {

constexpr UINT kMessageTimeoutMs = 5000;
// How long an X server and the window under the cursor get to pass on and take the events of a warp.
constexpr DWORD kWarpSettleMs = 30;

struct TopSearch {
  std::optional<DWORD> pid;  // none: every process's
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TopSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if ((!search->pid || pid == *search->pid) && (!search->visibleOnly || IsWindowVisible(window)))
    search->found.push_back(window);
  return TRUE;
}

std::vector<HWND> TopWindowsOf(std::optional<DWORD> pid, bool visibleOnly) {
  TopSearch search{pid, visibleOnly, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// Memory in another process, for messages whose argument is a pointer the target dereferences.
class RemoteBuffer {
public:
  RemoteBuffer(DWORD pid, size_t size)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid)), size_(size) {
    if (!process_) throw Fatal("cannot open process " + std::to_string(pid));
    address_ = VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!address_) throw Fatal("cannot allocate memory in process " + std::to_string(pid));
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  ~RemoteBuffer() { VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE); }

  char* Address(size_t offset = 0) const { return static_cast<char*>(address_) + offset; }
  void Write(size_t offset, const void* data, size_t size) {
    if (offset + size > size_ || !WriteProcessMemory(process_.Get(), Address(offset), data, size, nullptr))
      throw Fatal("cannot write to another process's memory");
  }
  void Read(size_t offset, void* data, size_t size) const {
    if (offset + size > size_ || !ReadProcessMemory(process_.Get(), Address(offset), data, size, nullptr))
      throw Fatal("cannot read another process's memory");
  }

private:
  win32::UniqueKernelHandle process_;
  void* address_ = nullptr;
  size_t size_;
};

std::vector<Tool> ToolsOfControl(HWND tooltip, DWORD pid) {
  constexpr size_t kTextChars = 1024;
  constexpr size_t kTextOffset = (sizeof(TTTOOLINFOW) + 15) / 16 * 16;
  RemoteBuffer remote(pid, kTextOffset + kTextChars * sizeof(wchar_t));
  auto* remoteText = reinterpret_cast<wchar_t*>(remote.Address(kTextOffset));

  std::vector<Tool> tools;
  const LRESULT count = Ask(tooltip, TTM_GETTOOLCOUNT);
  for (LRESULT i = 0; i < count; ++i) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    remote.Write(0, &info, sizeof info);
    if (!Ask(tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote.Address())))
      throw Fatal("tooltip control refused TTM_ENUMTOOLS for tool " + std::to_string(i));
    remote.Read(0, &info, sizeof info);

    // The text is fetched separately: TTM_GETTEXT also resolves tools whose text comes by callback.
    const wchar_t empty = L'\0';
    remote.Write(kTextOffset, &empty, sizeof empty);
    TTTOOLINFOW query = info;
    query.lpszText = remoteText;
    remote.Write(0, &query, sizeof query);
    Ask(tooltip, TTM_GETTEXTW, kTextChars, reinterpret_cast<LPARAM>(remote.Address()));
    std::wstring text(kTextChars, L'\0');
    remote.Read(kTextOffset, text.data(), kTextChars * sizeof(wchar_t));
    text.resize(wcsnlen(text.c_str(), kTextChars));

    tools.push_back(Tool{info.hwnd, info.uId, info.uFlags, info.rect, text});
  }
  return tools;
}

// Puts the cursor at the point and waits until the system has it there, and until the window under it
// has taken what the move made it get: under Wine a warp reaches that window's thread as X crossing
// events too, and those, handled later, would overtake the input sent next (the keyboard state with
// them, so that a Shift held for a drag would come undone).
void Warp(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  WaitFor(500, [&] {
    POINT at{};
    return GetCursorPos(&at) && at.x == screen.x && at.y == screen.y;
  });
  Sleep(kWarpSettleMs);
  if (const HWND under = WindowFromPoint(screen)) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(under, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &ignored);
  }
}

// A mouse event that carries the position itself: a cursor only warped there may, under Wine, be moved
// back by X motion events still on their way, and a press would land where the cursor was.
INPUT MouseAt(POINT screen, DWORD flags, DWORD data = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.mouseData = data;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  return input;
}

INPUT KeyInput(WORD virtualKey, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = flags;
  return input;
}

void Send(std::vector<INPUT> inputs) { SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)); }

}  // namespace

std::vector<HWND> TopWindows(DWORD pid) { return TopWindowsOf(pid, true); }

std::vector<HWND> EveryTopWindow() { return TopWindowsOf(std::nullopt, true); }

HWND WaitForTopWindow(DWORD pid, const std::wstring& className, DWORD timeoutMs, const std::string& what) {
  HWND result = nullptr;
  WaitFor(timeoutMs, [&] {
    for (HWND window : TopWindows(pid)) {
      if (ClassOf(window) == className) {
        result = window;
        return true;
      }
    }
    return false;
  });
  if (!result)
    throw Fatal(what + " did not appear within " + std::to_string(timeoutMs) + " ms; the programs' stacks then:\n" +
                StacksOfThePrograms());
  return result;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  // Wine's SendMessageTimeout returns 0 also when the answer is 0; only the error code tells a failure.
  SetLastError(0);
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &result) &&
      GetLastError() != 0 && IsWindow(window)) {
    throw Fatal("window did not answer message " + std::to_string(message) + " (error " +
                std::to_string(GetLastError()) + ")");
  }
  return static_cast<LRESULT>(result);
}

std::wstring TextOf(HWND window) {
  const auto length = static_cast<size_t>(Ask(window, WM_GETTEXTLENGTH));
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<size_t>(Ask(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(copied, length));
  return text;
}

std::string SelectionOf(HWND edit) {
  const auto selection = static_cast<DWORD>(Ask(edit, EM_GETSEL));
  return "from " + std::to_string(LOWORD(selection)) + " to " + std::to_string(HIWORD(selection));
}

std::string WholeTextOf(HWND edit) { return "from 0 to " + std::to_string(TextOf(edit).size()); }

LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR ExStyle(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

RECT OuterRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

RECT RectIn(HWND window, HWND ancestor) {
  RECT rect = OuterRect(window);
  MapWindowPoints(HWND_DESKTOP, ancestor, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

HWND FocusOf(DWORD threadId) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

HWND ActiveOf(DWORD threadId) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId, &info) ? info.hwndActive : nullptr;
}

std::vector<Tool> ToolsOf(DWORD pid) {
  std::vector<Tool> tools;
  // Tooltip windows stay hidden until they pop up.
  for (HWND window : TopWindowsOf(pid, false)) {
    if (ClassOf(window) != TOOLTIPS_CLASSW) continue;
    for (Tool& tool : ToolsOfControl(window, pid)) tools.push_back(std::move(tool));
  }
  return tools;
}

MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.window = box;
  view.caption = TextOf(box);
  for (HWND child : Descendants(box)) {
    const std::wstring cls = ClassOf(child);
    if (!IsWindowVisible(child)) continue;
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
      if ((Style(child) & SS_TYPEMASK) == SS_ICON) {
        // The system's box keeps its icon control even when it shows no icon.
        view.hasIcon = view.hasIcon || Ask(child, STM_GETICON) != 0;
      } else if (std::wstring text = TextOf(child); !text.empty()) {
        view.text += view.text.empty() ? text : L"\n" + text;
      }
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
      view.buttons.push_back(TextOf(child));
    }
  }
  return view;
}

void PressOk(HWND box) {
  // A box found as soon as its window exists may not have made its buttons yet: on two loaded cores that
  // took Wine more than 2 s once.
  HWND ok = nullptr;
  if (!WaitFor(kMessageTimeoutMs, [&] { return (ok = GetDlgItem(box, IDOK)) != nullptr; }))
    throw Fatal("the message box has no OK button");
  PostMessageW(ok, BM_CLICK, 0, 0);
  // Gone before the caller goes on, so that a box looked for next is never this one on its way out.
  WaitFor(kMessageTimeoutMs, [&] { return !IsWindow(box); });
}

void ClickAt(POINT screen) {
  Warp(screen);
  Send({MouseAt(screen, MOUSEEVENTF_LEFTDOWN), MouseAt(screen, MOUSEEVENTF_LEFTUP)});
}

void MoveTo(POINT screen) {
  Warp(screen);
  Send({MouseAt(screen, 0)});
}

std::string CursorText() {
  POINT at{};
  if (!GetCursorPos(&at)) return "(unknown)";
  return "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
}

void DragFrom(POINT from, POINT to, bool rightButton, bool shift) {
  constexpr int kSteps = 8;
  Warp(from);
  std::vector<INPUT> inputs;
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, 0));
  inputs.push_back(MouseAt(from, rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN));
  for (int step = 1; step <= kSteps; ++step)
    inputs.push_back(MouseAt({from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps}, 0));
  inputs.push_back(MouseAt(to, rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP));
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, KEYEVENTF_KEYUP));
  Send(std::move(inputs));
}

void TurnWheel(POINT screen, int notches) {
  Warp(screen);
  Send({MouseAt(screen, MOUSEEVENTF_WHEEL, static_cast<DWORD>(notches * WHEEL_DELTA))});
}

void ClickCentre(HWND window) {
  const RECT rect = OuterRect(window);
  ClickAt(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void PressKey(WORD virtualKey, bool shift) {
  std::vector<INPUT> inputs;
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, 0));
  inputs.push_back(KeyInput(virtualKey, 0));
  inputs.push_back(KeyInput(virtualKey, KEYEVENTF_KEYUP));
  if (shift) inputs.push_back(KeyInput(VK_SHIFT, KEYEVENTF_KEYUP));
  Send(std::move(inputs));
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wScan = inputs[1].ki.wScan = c;
    inputs[0].ki.dwFlags = KEYEVENTF_UNICODE;
    inputs[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
  }
}

void BringToFront(HWND window, DWORD threadId) {
  SetForegroundWindow(window);
  if (!WaitFor(3000, [&] { return ActiveOf(threadId) == window; }))
    throw Fatal("the window could not be made the active window");
}

}  // namespace e2e
