// The recording's file: every kind of value and every shape of call reads back as it was written, doubles
// to the bit; the exact number texts; and files that are not recordings, refused with the line.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>

#include "recorder/core/ExactNumber.h"
#include "recorder/core/RecordingFile.h"
#include "tests/unit/recorder/Values.h"

namespace recorder {
namespace {

// Builds a value of the given kind and lets fill set the one member that kind uses, leaving the
// others at their defaults. The auto parameter makes this a template, so any callable taking a
// Value& will do.
Value Make(VARTYPE kind, auto fill) {
  Value v;
  v.kind = kind;
  fill(v);
  return v;
}
Value Single(float x) {
  return Make(VT_R4, [&](Value& v) { v.single = x; });
}
// The lambda captures the parameter by reference and moves from it, which works because Make calls
// it before returning.
Value Text(std::string text) {
  return Make(VT_BSTR, [&](Value& v) { v.text = std::move(text); });
}
// Without a number this is a dispatch value that refers to no object, which must stay distinct
// from an empty value.
Value Object(std::optional<uint32_t> number) {
  return Make(VT_DISPATCH, [&](Value& v) { v.object = number; });
}

// A value of the same kind with nothing in it, as a by-reference variable may arrive.
Value KindOnly(const Value& v) {
  Value blank;
  blank.kind = v.kind;
  // Copied along because it goes with the kind, not the contents: the last row of AwkwardValues
  // sets it together with its kind.
  blank.other = v.other;
  return blank;
}

// Gives a double by its bit pattern, for NaNs with a chosen sign or payload that arithmetic and
// literals do not reliably produce.
double FromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

struct ValueCase {
  const char* label;
  Value value;
};

// The values most likely to be lost in text: limits, signed zeros, NaN payloads, denormals and
// strings that need escaping. A currency is held as an integer in ten-thousandths, so 8500 is
// 0.85. VARIANT_TRUE is -1, so a bool of 1 is neither of the two usual values and must not be
// turned into one. The string with a null is given its length, 9, because otherwise it would end
// at the null and lose the "e".
std::vector<ValueCase> AwkwardValues() {
  using limits = std::numeric_limits<double>;
  return {
      {"empty", Value{}},
      {"null", Make(VT_NULL, [](Value&) {})},
      {"i2 lowest", Integer(VT_I2, -32768)},
      {"i4 lowest", Integer(VT_I4, std::numeric_limits<int32_t>::min())},
      {"i4 highest", Integer(VT_I4, std::numeric_limits<int32_t>::max())},
      {"ui1 255", Integer(VT_UI1, 255)},
      {"bool true", Integer(VT_BOOL, VARIANT_TRUE)},
      {"bool false", Integer(VT_BOOL, VARIANT_FALSE)},
      {"bool of another value", Integer(VT_BOOL, 1)},
      {"error", Integer(VT_ERROR, static_cast<int32_t>(0x80020004))},
      {"cy 0.85", Integer(VT_CY, 8500)},
      {"cy lowest", Integer(VT_CY, std::numeric_limits<int64_t>::min())},
      {"cy highest", Integer(VT_CY, std::numeric_limits<int64_t>::max())},
      {"r8 0.1", Real(VT_R8, 0.1)},
      {"r8 -0.0", Real(VT_R8, -0.0)},
      {"r8 inf", Real(VT_R8, limits::infinity())},
      {"r8 -inf", Real(VT_R8, -limits::infinity())},
      {"r8 quiet nan", Real(VT_R8, limits::quiet_NaN())},
      {"r8 nan of 0/0 on x86", Real(VT_R8, FromBits(0xfff8000000000000))},
      {"r8 signalling nan with a payload", Real(VT_R8, FromBits(0x7ff0000000000001))},
      {"r8 smallest denormal", Real(VT_R8, limits::denorm_min())},
      {"r8 largest denormal", Real(VT_R8, FromBits(0x000fffffffffffff))},
      {"r8 largest", Real(VT_R8, limits::max())},
      {"r8 whole", Real(VT_R8, 2.0)},
      {"date", Real(VT_DATE, 45000.75)},
      {"r4 0.85", Single(0.85f)},
      {"r4 -0.0", Single(-0.0f)},
      {"r4 nan with a payload", Single(std::bit_cast<float>(0x7fc00001u))},
      {"r4 denormal", Single(std::numeric_limits<float>::denorm_min())},
      {"str empty", Text("")},
      {"str outside ASCII", Text("Größe ½ → 東京 🙂")},
      {"str with quotes, a backslash, a line end and a null", Text(std::string("a\"b\\c\nd\0e", 9))},
      {"dispatch", Object(7)},
      {"dispatch nothing", Object(std::nullopt)},
      {"unknown", Make(VT_UNKNOWN, [](Value&) {})},
      {"a kind of its own", Make(0x0014, [](Value& v) { v.other = true; })},
  };
}

// Writes the call as call number 1 and parses that line again; the number is handed in beside the
// call, so it plays no part in the comparison.
Call RoundTrip(const Call& call) { return ParseCallLine(CallLine(call, 1)); }

TEST(RecordingFile, EveryKindOfValueReadsBackToTheBitAsResultAndAsArgument) {
  for (const ValueCase& c : AwkwardValues()) {
    SCOPED_TRACE(c.label);
    Call call = Invoked(3, "GetVertex", 4);
    call.resultWanted = true;
    call.result = c.value;
    // Passed by value, so the argument has no out part.
    call.args = {{c.value, false, std::nullopt}};
    // COM has no by-reference form of VT_EMPTY or VT_NULL, so these two are tried only as result
    // and by value.
    const bool byRefKind = c.value.kind != VT_EMPTY && c.value.kind != VT_NULL;
    // The variable goes in blank and comes back filled, so here the value can only be restored
    // from the out part.
    if (byRefKind) call.args.push_back({KindOnly(c.value), true, c.value});
    const std::string line = CallLine(call, 1);
    // The comparison needs an equality that takes a NaN as equal to itself, since several of the
    // values are NaNs.
    EXPECT_EQ(RoundTrip(call), call) << line;
  }
}

TEST(RecordingFile, EveryShapeOfCallReadsBack) {
  // A lookup that failed yields no DISPID and is followed by no Invoke, so only the lookup's code
  // and the time are set.
  Call lookupFailed;
  lookupFailed.object = 1;
  lookupFailed.member = "Colour";
  lookupFailed.lookup = DISP_E_UNKNOWNNAME;
  lookupFailed.editorMicroseconds = 412;

  Call lookupAlone;
  lookupAlone.object = 2;
  lookupAlone.member = "GetSector";
  lookupAlone.dispid = 1;

  // Also the base from which the failing calls below are copied.
  Call withoutLookup = Invoked(2, "GetSector", 1);
  withoutLookup.lookedUp = false;
  withoutLookup.args = {{Integer(VT_I4, 0), false, std::nullopt}};

  Call put = Invoked(1, "MapMode", 8, DISPATCH_PROPERTYPUT);
  // COM passes the new value of a property as an argument named DISPID_PROPERTYPUT.
  put.named = {DISPID_PROPERTYPUT};
  put.args = {{Integer(VT_I4, 1), false, std::nullopt}};

  Call failed = withoutLookup;
  failed.lookedUp = true;
  failed.resultWanted = true;
  // An empty value is not the same as no result: it says that a result was asked for and came back
  // as VT_EMPTY.
  failed.result = Value{};
  failed.hresult = DISP_E_EXCEPTION;
  failed.exception = Exception{"JED.App", "The level is locked, «now»", E_FAIL, 7};

  Call typeMismatch = withoutLookup;
  typeMismatch.hresult = DISP_E_TYPEMISMATCH;
  typeMismatch.argError = 2;

  Call otherFlags = withoutLookup;
  // 0x20 lies outside the four DISPATCH_ flags, which take the bits 1, 2, 4 and 8, and must still
  // survive the round trip.
  otherFlags.flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET | 0x20;
  Call noFlags = withoutLookup;
  noFlags.flags = 0;

  const std::pair<const char*, Call> cases[] = {
      {"a failed lookup", lookupFailed},
      {"a lookup without its Invoke", lookupAlone},
      {"an Invoke without a lookup", withoutLookup},
      {"a property write", put},
      {"an exception", failed},
      {"a wrong argument", typeMismatch},
      {"flags beyond the four", otherFlags},
  };
  for (const auto& [label, call] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(RoundTrip(call), call) << CallLine(call, 1);
  }
}

// Pins the exact text of a line, field order included, which the round trips cannot do: they would
// still pass if writer and parser changed together. Integers appear as JSON numbers, but doubles
// and currencies as strings, so 8500 ten-thousandths is written "0.85". Only the by-reference
// argument carries byRef and out.
TEST(RecordingFile, ALineIsReadableJsonInTheCallLogsWords) {
  Call call = Invoked(3, "GetVertex", 4, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  call.args = {{Integer(VT_I4, 0), false, std::nullopt}, {Real(VT_R8, 0.0), true, Real(VT_R8, -1.5)}};
  call.resultWanted = true;
  call.result = Integer(VT_CY, 8500);
  call.editorMicroseconds = 1834;
  EXPECT_EQ(CallLine(call, 12),
            R"({"call":12,"object":3,"member":"GetVertex","dispid":4,"flags":"MG","args":[{"kind":"i4","value":0},)"
            R"({"kind":"r8","value":"0.0","byRef":true,"out":"-1.5"}],"result":{"kind":"cy","value":"0.85"},)"
            R"("hresult":"0x00000000","us":1834})");
}

// Checks both directions, value to text and text to value. The default quiet NaN is written
// plainly as "nan"; one with other bits adds all of them in sixteen hex digits, so that it can be
// restored exactly.
TEST(ExactNumber, TextsForTheValuesThatNeedCare) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {2.0, "2.0"},
      {-0.0, "-0.0"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {FromBits(0xfff8000000000000), "nan:0xfff8000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExactText(c.value), c.text);
    // Starts at a value that no case expects, so a ReadExact that returned true without storing
    // anything would be noticed.
    double back = 1.0;
    ASSERT_TRUE(ReadExact(c.text, back));
    // Compared as bits because == would pass 0.0 for -0.0 and fail for every NaN.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(c.value));
  }
  double ignored = 0.0;
  // Among the refused texts, nan:0x7ff has too few digits, and nan:0x0000000000000001 has enough
  // but spells a denormal, not a NaN. A decimal comma and a hexadecimal number are refused too.
  for (const char* text : {"", "nan:0x7ff", "nan:0x0000000000000001", "1,5", "0x10", "nan:0xzzzzzzzzzzzzzzzz"}) {
    EXPECT_FALSE(ReadExact(text, ignored)) << text;
  }
}

TEST(RecordingFile, AFileThatIsNoRecordingIsRefusedWithItsLine) {
  const std::string header = HeaderLine() + "\n";
  Call call;
  call.object = 1;
  call.member = "Version";
  call.dispid = 1;
  const std::string first = CallLine(call, 1) + "\n";
  const struct {
    const char* label;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty", "", "recording.jsonl:0: the file is empty"},
      {"another header", "{\"format\":\"level\"}\n", "recording.jsonl:1: this is not a recording"},
      {"a later version", "{\"format\":\"jedrec recording\",\"version\":2}\n", "recording.jsonl:1: a recording of "},
      {"not JSON", header + "{\"call\":1,", "recording.jsonl:2: "},
      {"a call out of place", header + CallLine(call, 2) + "\n", "recording.jsonl:2: call 2 where call 1 belongs"},
      {"an unknown kind",
       header + first +
           R"({"call":2,"object":1,"member":"X","dispid":1,"flags":"M","args":[{"kind":"i8","value":1}],"hresult":"0x00000000"})",
       "recording.jsonl:3: \"i8\" is not a kind of value"},
      {"a double as a number",
       header + first +
           R"({"call":2,"object":1,"member":"X","dispid":1,"flags":"M","args":[{"kind":"r8","value":1.5}],"hresult":"0x00000000"})",
       "recording.jsonl:3: \"1.5\" is not a number's text"},
      {"a flag unknown",
       header + first +
           R"({"call":2,"object":1,"member":"X","dispid":1,"flags":"MX","args":[],"hresult":"0x00000000"})",
       "recording.jsonl:3: flags \"MX\": 'X' is none of M, G, P, R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::istringstream in(c.text);
    try {
      ParseRecording(in, "recording.jsonl");
      ADD_FAILURE() << "read without an error";
    } catch (const RecordingError& e) {
      // Only the beginning is compared, as some rows give just the place or the first words of the
      // message.
      EXPECT_TRUE(e.Message().starts_with(c.error)) << e.Message();
    }
  }
  // A blank line ends it as well, and a recording edited on Windows, its lines ended by CR LF, reads the same.
  for (const std::string& text : {header + first + "\n", HeaderLine() + "\r\n" + CallLine(call, 1) + "\r\n\r\n"}) {
    std::istringstream good(text);
    // Exactly one call is expected, so the blank line must not be read as another call or as an
    // error.
    EXPECT_EQ(ParseRecording(good, "recording.jsonl").calls, std::vector<Call>{call});
  }
}

}  // namespace
}  // namespace recorder
