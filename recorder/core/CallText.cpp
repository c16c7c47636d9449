/*
 * Renders a recorded Call as one line of text, CallText giving the request and AnswerText the
 * outcome, both writing their values through ValueText.
 */
#include "recorder/core/CallText.h"

#include <cstdio>

#include "automation/DispatchText.h"
#include "recorder/core/ExactNumber.h"
#include "recorder/core/Variants.h"
#include "rtl/NumberText.h"

namespace recorder {

namespace {

std::string ArgText(const Arg& arg) { return (arg.byRef ? "&" : "") + ValueText(arg.in); }

}  // namespace

std::string ValueText(const Value& value) {
  // Such a value is shown by the name of its kind alone.
  if (value.other) return KindName(value.kind);
  switch (value.kind) {
    case VT_R8: return ExactText(value.real);
    case VT_R4: return "r4 " + ExactText(value.single);
    case VT_DATE: return "date " + ExactText(value.real);
    case VT_DISPATCH: return value.object ? "#" + std::to_string(*value.object) : "nothing";
    default: {
      // The kinds without objects or doubles in them read as the editor's call log writes them.
      VARIANT v;
      // No object lookup is passed, because VT_DISPATCH was handled above.
      Store(value, v, nullptr);
      std::string text = automation::DescribeVariant(v);
      // Cleared only after the text is made, since v may own a string.
      VariantClear(&v);
      return text;
    }
  }
}

std::string CallText(const Call& call) {
  const std::string target = "#" + std::to_string(call.object) + "." + call.member;
  if (!call.invoked) return "lookup " + target;
  std::string text = automation::FlagsText(call.flags) + " " + target;
  // A property write has DISPID_PROPERTYPUT as its sole named argument, and its value is the last
  // one recorded. Arguments {2, 5} read "(2) = 5"; a lone {1} gives no parentheses, just " = 1".
  const bool put = call.named.size() == 1 && call.named[0] == DISPID_PROPERTYPUT && !call.args.empty();
  const size_t listed = put ? call.args.size() - 1 : call.args.size();
  if (listed > 0) {
    text += "(";
    for (size_t i = 0; i < listed; ++i) text += (i ? ", " : "") + ArgText(call.args[i]);
    text += ")";
  }
  if (put) text += " = " + ArgText(call.args.back());
  return text;
}

std::string AnswerText(const Call& call) {
  // A lookup alone has no Invoke result, so its own result code decides.
  const HRESULT hr = call.invoked ? call.hresult : call.lookup;
  if (FAILED(hr)) {
    std::string text = "-> error " + rtl::HexText(static_cast<uint32_t>(hr));
    if (call.exception) text += " (" + call.exception->source + ": " + call.exception->description + ")";
    return text;
  }
  // An empty result says no more than none at all, so both give "".
  if (call.result && call.result->kind != VT_EMPTY) return "-> " + ValueText(*call.result);
  return "";
}

}  // namespace recorder
