/*
 * Turns recordings into lines of JSON and back: a header line first, then one object for each
 * call, numbered from 1. Writing runs from RecordingWriter through CallLine down to the arguments
 * and their values; reading runs from ParseRecording through ReadCall along the same levels. The
 * two sides mirror each other key by key, and several keys carry meaning just by being there, so a
 * change to one side needs its match on the other. JSON errors met while parsing a line are
 * rethrown as RecordingError, and ParseRecording puts the source and the line number in front.
 */
#include "recorder/core/RecordingFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "automation/DispatchText.h"
#include "recorder/core/ExactNumber.h"
#include "rtl/NumberText.h"

namespace recorder {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormat = "jedrec recording";
constexpr int kVersion = 1;

// The 0x is required and skipped by hand, because from_chars does not take a prefix in base 16. A
// character left over after the digits, or a number above 32 bits, is refused as well.
uint32_t ReadHex(const Json& json, const char* what) {
  const std::string text = json.get<std::string>();
  uint32_t bits = 0;
  const char* last = text.data() + text.size();
  const auto [end, error] = text.starts_with("0x") ? std::from_chars(text.data() + 2, last, bits, 16)
                                                   : std::from_chars_result{text.data(), std::errc::invalid_argument};
  if (error != std::errc() || end != last || text.size() == 2)
    throw RecordingError(std::string(what) + " \"" + text + "\" is not a hexadecimal number such as 0x80020009");
  return bits;
}

// Flags are written as automation::FlagsText writes them.
constexpr std::pair<WORD, char> kFlagLetters[] = {
    {DISPATCH_METHOD, 'M'}, {DISPATCH_PROPERTYGET, 'G'}, {DISPATCH_PROPERTYPUT, 'P'}, {DISPATCH_PROPERTYPUTREF, 'R'}};

// Letters and a hex remainder are combined by OR: "MG" gives 1 | 2 = 3, and "M+0x10" gives 1 |
// 0x10 = 0x11. Text that starts with 0x is read as one number, and empty text gives 0.
WORD ReadFlags(const std::string& text) {
  if (text.starts_with("0x")) return static_cast<WORD>(ReadHex(Json(text), "flags"));
  WORD flags = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != '+'; ++i) {
    bool known = false;
    for (const auto& [bit, letter] : kFlagLetters)
      if (text[i] == letter) flags |= bit, known = true;
    if (!known) throw RecordingError("flags \"" + text + "\": '" + text[i] + "' is none of M, G, P, R");
  }
  if (i < text.size()) flags |= static_cast<WORD>(ReadHex(Json(text.substr(i + 1)), "flags"));
  return flags;
}

template <typename Real>
Real ReadReal(const Json& json) {
  Real value{};
  if (!json.is_string() || !ReadExact(json.get<std::string>(), value))
    throw RecordingError("\"" + json.dump() +
                         "\" is not a number's text such as \"1.5\", \"-0.0\", \"inf\" or \"nan\"");
  return value;
}

// Ten-thousandths from a decimal with at most four places: "-0.85" is -8500.
int64_t ReadCurrency(const std::string& text) {
  const std::optional<int64_t> units = rtl::ReadCurrency(text);
  if (!units) throw RecordingError("\"" + text + "\" is not a currency value: a decimal with at most four places");
  return *units;
}

// The part of a value after its kind: what "value" (or a by-reference argument's "out") holds.
Json Payload(const Value& v) {
  switch (v.kind) {
    case VT_I2:
    case VT_I4:
    case VT_UI1: return v.integer;
    case VT_BOOL:
      // The two standard values become true and false; another raw value, such as 1, stays a
      // number, so that ReadPayload gives back the very same bits.
      if (v.integer == VARIANT_TRUE || v.integer == VARIANT_FALSE) return v.integer == VARIANT_TRUE;
      return v.integer;
    case VT_ERROR: return rtl::HexText(static_cast<uint32_t>(v.integer));
    case VT_CY: return rtl::CurrencyText(v.integer);
    case VT_R4: return ExactText(v.single);
    case VT_R8:
    case VT_DATE: return ExactText(v.real);
    case VT_BSTR: return v.text;
    case VT_DISPATCH: return v.object ? Json(*v.object) : Json(nullptr);
    default: return nullptr;
  }
}

// Both writer and reader ask this before they touch a payload, so it decides whether the key is
// there at all. A kind let through here needs its case in Payload and in ReadPayload.
bool HasPayload(const Value& v) { return !v.other && v.kind != VT_EMPTY && v.kind != VT_NULL && v.kind != VT_UNKNOWN; }

void ReadPayload(const Json& json, Value& v) {
  switch (v.kind) {
    case VT_I2: v.integer = json.get<int16_t>(); break;
    case VT_I4: v.integer = json.get<int32_t>(); break;
    case VT_UI1: v.integer = json.get<uint8_t>(); break;
    case VT_BOOL:
      v.integer = json.is_boolean() ? (json.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE) : json.get<int16_t>();
      break;
    // The cast to a signed 32-bit number makes a failure code negative in the 64-bit field:
    // 0x80020004 is held as -2147352572. Payload casts back to unsigned before it writes the hex.
    case VT_ERROR: v.integer = static_cast<int32_t>(ReadHex(json, "an error value")); break;
    case VT_CY: v.integer = ReadCurrency(json.get<std::string>()); break;
    case VT_R4: v.single = ReadReal<float>(json); break;
    case VT_R8:
    case VT_DATE: v.real = ReadReal<double>(json); break;
    case VT_BSTR: v.text = json.get<std::string>(); break;
    case VT_DISPATCH:
      // A null stands for a null pointer and leaves the object number unset.
      if (!json.is_null()) v.object = json.get<uint32_t>();
      break;
    default: break;
  }
}

Json ValueJson(const Value& v) {
  Json json;
  json["kind"] = KindName(v.kind);
  if (HasPayload(v)) json["value"] = Payload(v);
  return json;
}

Value ReadValue(const Json& json) {
  const std::string name = json.at("kind").get<std::string>();
  const std::optional<VARTYPE> kind = KindFromName(name);
  if (!kind) throw RecordingError("\"" + name + "\" is not a kind of value (i4, r8, str, dispatch, ...)");
  Value v;
  v.kind = *kind;
  // The test is on the name worked out again from the number, not on the text in the file: "vt
  // 0x0003" is VT_I4, whose name is "i4", so it counts as a known kind and must have its "value".
  v.other = KindName(*kind).starts_with("vt ");
  if (HasPayload(v)) ReadPayload(json.at("value"), v);
  return v;
}

Json ArgJson(const Arg& arg) {
  Json json = ValueJson(arg.in);
  if (!arg.byRef) return json;
  json["byRef"] = true;
  // Only the payload is written, without a kind: the reader gives the outgoing value the kind of
  // the incoming one.
  if (arg.out && HasPayload(*arg.out)) json["out"] = Payload(*arg.out);
  return json;
}

Arg ReadArg(const Json& json) {
  Arg arg;
  arg.in = ReadValue(json);
  arg.byRef = json.value("byRef", false);
  if (arg.byRef) {
    // A by-reference argument gets an outgoing value even when its kind has no payload, such as
    // empty or null. For a kind that has one, a missing "out" is an error.
    arg.out = Value();
    arg.out->kind = arg.in.kind;
    arg.out->other = arg.in.other;
    if (HasPayload(*arg.out)) ReadPayload(json.at("out"), *arg.out);
  }
  return arg;
}

Json ExceptionJson(const Exception& e) {
  Json json;
  json["source"] = e.source;
  json["description"] = e.description;
  json["scode"] = rtl::HexText(static_cast<uint32_t>(e.scode));
  // Left out when zero, which is also what the reader assumes when the key is missing.
  if (e.code) json["code"] = e.code;
  return json;
}

Exception ReadException(const Json& json) {
  return {json.at("source").get<std::string>(), json.at("description").get<std::string>(),
          static_cast<HRESULT>(ReadHex(json.at("scode"), "scode")), json.value<WORD>("code", 0)};
}

}  // namespace

std::string HeaderLine() {
  Json json;
  json["format"] = kFormat;
  json["version"] = kVersion;
  return json.dump();
}

std::string CallLine(const Call& call, size_t position) {
  Json json;
  json["call"] = position;
  json["object"] = call.object;
  json["member"] = call.member;
  // A call line holds either the failure of its lookup or a DISPID, never both, and the reader
  // tells the cases apart by which key is there. After a DISPID it leaves the lookup at S_OK.
  if (FAILED(call.lookup)) {
    json["lookup"] = rtl::HexText(static_cast<uint32_t>(call.lookup));
  } else {
    json["dispid"] = call.dispid;
  }
  if (!call.lookedUp) json["lookedUp"] = false;
  if (call.invoked) {
    json["flags"] = automation::FlagsText(call.flags);
    if (!call.named.empty()) json["named"] = call.named;
    json["args"] = Json::array();
    for (const Arg& arg : call.args) json["args"].push_back(ArgJson(arg));
    // The key alone tells the reader that a result was asked for, so a wanted result that was not
    // recorded is still written, as a value of kind "empty".
    if (call.resultWanted) json["result"] = call.result ? ValueJson(*call.result) : ValueJson(Value{});
    json["hresult"] = rtl::HexText(static_cast<uint32_t>(call.hresult));
    if (call.exception) json["exception"] = ExceptionJson(*call.exception);
    if (call.argError) json["argError"] = *call.argError;
  }
  json["us"] = call.editorMicroseconds;
  // Without indentation the object stays on one line, line breaks inside strings being escaped.
  // The replace handler puts U+FFFD for bytes that are not valid UTF-8, where the default would
  // throw and lose the call.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

Call ReadCall(const Json& json) {
  Call call;
  call.object = json.at("object").get<uint32_t>();
  call.member = json.at("member").get<std::string>();
  // Optional keys are tested with contains before they are indexed, because operator[] on a const
  // object must not be given a missing key; the required ones go through at, which throws.
  if (json.contains("lookup")) {
    call.lookup = static_cast<HRESULT>(ReadHex(json["lookup"], "lookup"));
    if (SUCCEEDED(call.lookup)) throw RecordingError("a lookup's \"lookup\" holds a failure; a success is a dispid");
  } else {
    call.dispid = json.at("dispid").get<DISPID>();
  }
  call.lookedUp = json.value("lookedUp", true);
  // CallLine writes "flags" for an Invoke and for nothing else, so its presence marks one. From
  // there on "args" and "hresult" are required.
  call.invoked = json.contains("flags");
  if (call.invoked) {
    call.flags = ReadFlags(json["flags"].get<std::string>());
    call.named = json.value("named", std::vector<DISPID>{});
    for (const Json& arg : json.at("args")) call.args.push_back(ReadArg(arg));
    call.resultWanted = json.contains("result");
    if (call.resultWanted) call.result = ReadValue(json["result"]);
    call.hresult = static_cast<HRESULT>(ReadHex(json.at("hresult"), "hresult"));
    if (json.contains("exception")) call.exception = ReadException(json["exception"]);
    if (json.contains("argError")) call.argError = json["argError"].get<UINT>();
  }
  call.editorMicroseconds = json.value<uint64_t>("us", 0);
  return call;
}

}  // namespace

// Reads a call by itself, without looking at its "call" number; only ParseRecording checks the
// order.
Call ParseCallLine(std::string_view line) {
  try {
    return ReadCall(Json::parse(line));
  } catch (const Json::exception& e) {
    throw RecordingError(e.what());
  }
}

Recording ParseRecording(std::istream& in, const std::string& source) {
  Recording recording;
  std::string line;
  size_t number = 0;
  try {
    if (!std::getline(in, line)) throw RecordingError("the file is empty: a recording starts with its header line");
    ++number;
    // Parsed without exceptions, so that a file of another sort gets the message below and not a
    // JSON syntax error.
    const Json header = Json::parse(line, nullptr, false);
    if (header.is_discarded() || !header.is_object() || header.value("format", "") != kFormat)
      throw RecordingError("this is not a recording: its first line is not " + HeaderLine());
    if (header.value("version", 0) != kVersion)
      throw RecordingError("a recording of format version " + header.value("version", Json()).dump() +
                           ", which this jedrec does not read (it reads version " + std::to_string(kVersion) + ")");
    while (std::getline(in, line)) {
      ++number;
      // Blank lines are skipped but still counted, so that the number in an error matches the line
      // in the file. The lone "\r" is what getline leaves of a blank line with Windows line ends.
      if (line.empty() || line == "\r") continue;
      const Json json = Json::parse(line);
      const size_t position = json.at("call").get<size_t>();
      // Positions must run without a gap: after two calls the next must say 3. A line that was
      // dropped, repeated or moved is caught here.
      if (position != recording.calls.size() + 1)
        throw RecordingError("call " + std::to_string(position) + " where call " +
                             std::to_string(recording.calls.size() + 1) + " belongs");
      recording.calls.push_back(ReadCall(json));
    }
  } catch (const RecordingError& e) {
    throw RecordingError(source + ":" + std::to_string(number) + ": " + e.Message());
  } catch (const Json::exception& e) {
    throw RecordingError(source + ":" + std::to_string(number) + ": " + e.what());
  }
  return recording;
}

Recording ReadRecording(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // u8string gives char8_t in C++20, hence the cast to plain char for use in messages.
  const std::string name = reinterpret_cast<const char*>(path.u8string().c_str());
  if (!in) throw RecordingError(name + ": cannot open the file");
  return ParseRecording(in, name);
}

// Going through u8string makes the path read the bytes as UTF-8; on Windows a plain string would
// be taken in the active code page.
std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

RecordingWriter::RecordingWriter(const std::filesystem::path& path)
    : path_(reinterpret_cast<const char*>(path.u8string().c_str())) {
#ifdef _WIN32
  // Binary mode keeps "\n" from becoming "\r\n" on Windows. An existing file is emptied.
  file_ = _wfopen(path.c_str(), L"wb");
#else
  file_ = std::fopen(path.c_str(), "wb");
#endif
  if (!file_) throw RecordingError(path_ + ": cannot write the file: " + std::strerror(errno));
  // Written at once, so that a recording without a single call still has the header ParseRecording
  // insists on.
  WriteLine(HeaderLine());
}

RecordingWriter::~RecordingWriter() { std::fclose(file_); }

// The count is raised before it is used, so the number written includes this call, as the reader's
// numbering from 1 expects.
void RecordingWriter::Add(const Call& call) { WriteLine(CallLine(call, ++count_)); }

// Both results are checked because fprintf may only fill the buffer, in which case a full disk
// shows up at the flush. A null character in a string cannot cut the line short, since JSON
// escapes it.
void RecordingWriter::WriteLine(const std::string& line) {
  // Flushed at once: the operating system keeps what it was handed when the program is killed.
  if (std::fprintf(file_, "%s\n", line.c_str()) < 0 || std::fflush(file_) != 0)
    throw RecordingError(path_ + ": cannot write the file: " + std::strerror(errno));
}

}  // namespace recorder
