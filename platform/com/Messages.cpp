// The system's message texts for the codes we meet, in English as the system gives them (each ends in
// "\r\n"; some end in a full stop, some do not).

#include <string_view>

#include "platform/com.h"

namespace {

// Looks up an English text by its 32-bit code and copies it, with a terminator, into the caller's
// buffer. The table is fixed at compile time and searched from the top by FormatMessageW, which
// keeps no state between calls. A result of 0 covers an unknown code, a missing buffer or system
// flag, and a buffer that is too small, so callers can't tell these apart.
struct Message {
  std::uint32_t code;
  std::u16string_view text;
};

// Codes are unsigned to match dwMessageId: E_NOTIMPL, negative as an HRESULT, converts to
// 0x80004001 and is found. The first match ends the search, so a second entry for the same code
// would never be reached.
constexpr Message kMessages[] = {
    {0x00000000, u"The operation completed successfully.\r\n"},
    {0x00000001, u"Incorrect function.\r\n"},
    {0x80004001, u"Not implemented\r\n"},
    {0x80004002, u"No such interface supported\r\n"},
    {0x80004003, u"Invalid pointer\r\n"},
    {0x80004004, u"Operation aborted\r\n"},
    {0x80004005, u"Unspecified error\r\n"},
    {0x8000FFFF, u"Catastrophic failure\r\n"},
    {0x80070002, u"The system cannot find the file specified.\r\n"},
    {0x80070005, u"Access is denied.\r\n"},
    {0x80070006, u"The handle is invalid.\r\n"},
    {0x8007000E, u"Not enough memory resources are available to complete this operation.\r\n"},
    {0x80070057, u"The parameter is incorrect.\r\n"},
    {0x800706BA, u"The RPC server is unavailable.\r\n"},
    {0x80020001, u"Unknown interface.\r\n"},
    {0x80020003, u"Member not found.\r\n"},
    {0x80020004, u"Parameter not found.\r\n"},
    {0x80020005, u"Type mismatch.\r\n"},
    {0x80020006, u"Unknown name.\r\n"},
    {0x80020007, u"No named arguments.\r\n"},
    {0x80020008, u"Bad variable type.\r\n"},
    {0x80020009, u"Exception occurred.\r\n"},
    {0x8002000A, u"Out of present range.\r\n"},
    {0x8002000B, u"Invalid index.\r\n"},
    {0x8002000C, u"Unknown language.\r\n"},
    {0x8002000D, u"Memory is locked.\r\n"},
    {0x8002000E, u"Invalid number of parameters.\r\n"},
    {0x8002000F, u"Parameter not optional.\r\n"},
    {0x80020010, u"Invalid callee.\r\n"},
    {0x80020011, u"Does not support a collection.\r\n"},
    {0x80020012, u"Division by zero.\r\n"},
    {0x80040110, u"Class does not support aggregation (or class object is remote)\r\n"},
    {0x80040111, u"ClassFactory cannot supply requested class\r\n"},
    {0x80040154, u"Class not registered\r\n"},
    {0x800401F0, u"CoInitialize has not been called.\r\n"},
    {0x800401F3, u"Invalid class string\r\n"},
    {0x800401FD, u"Object is not connected to server\r\n"},
    {0x80080005, u"Server execution failed\r\n"},
    {0x80010001, u"Call was rejected by callee.\r\n"},
    {0x80010105, u"The server threw an exception.\r\n"},
    {0x80010106, u"Cannot change thread mode after it is set.\r\n"},
    {0x80010108, u"The object invoked has disconnected from its clients.\r\n"},
    {0x8001010A, u"The message filter indicated that the application is busy.\r\n"},
};

}  // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/, LPWSTR lpBuffer,
                     DWORD nSize, va_list* /*Arguments*/) {
  // FORMAT_MESSAGE_IGNORE_INSERTS makes no difference, as the texts are copied verbatim.
  if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer) return 0;
  for (const Message& message : kMessages) {
    if (message.code != dwMessageId) continue;
    // An equal size is too small as well, because the terminator needs a place: "Not implemented"
    // with its line ending is 17 characters, so nSize 17 gives 0 and 18 succeeds.
    if (nSize <= message.text.size()) return 0;
    message.text.copy(lpBuffer, message.text.size());
    lpBuffer[message.text.size()] = u'\0';
    // Leaves out the terminator, unlike GetLocaleInfoW, which counts it.
    return static_cast<DWORD>(message.text.size());
  }
  return 0;
}
