/*
 * Keeps the scenarios in a function-local static map, built on first use, so that registrations at
 * namespace scope in other sources work whatever order their initializers run in.
 */
#include "Scenario.h"

#include "Process.h"

#include <cstdio>
#include <cstdlib>

namespace e2e {
namespace {

std::map<std::wstring, Scenario>& Registry() {
  static std::map<std::wstring, Scenario> scenarios;
  return scenarios;
}

}  // namespace

RegisterScenario::RegisterScenario(const wchar_t* name, Scenario scenario) {
  if (!Registry().emplace(name, scenario).second) {
    std::fprintf(stderr, "two scenarios are named %s\n", Narrow(name).c_str());
    std::abort();
  }
}

const std::map<std::wstring, Scenario>& Scenarios() { return Registry(); }

}  // namespace e2e
