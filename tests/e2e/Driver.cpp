// The end-to-end driver: starts Vorlane.exe (and edsim.exe, the simulated editor) under Wine and works
// their windows from outside, as a person would. One scenario a run; the exit code is 0 when every
// check held, 1 otherwise, 2 for a bad command line.
//
//   e2e_driver SCENARIO --vorlane EXE --edsim EXE --level FILE --out DIR [--ppi N]
//   e2e_driver record-url ADDRESS FILE     (the home-page scenario's stand-in browser)

#include "Process.h"
#include "Scenarios.h"
#include "platform/com.h"

#include <cstdio>
#include <cwchar>
#include <map>

namespace {

using e2e::Context;

const std::map<std::wstring, void (*)(Context&)> kScenarios = {
    {L"no-editor", e2e::NoEditor},
    {L"old-editor", e2e::OldEditor},
    {L"version-kinds", e2e::VersionKinds},
    {L"uncomparable-version", e2e::UncomparableVersion},
    {L"attach", e2e::Attach},
    {L"main-window", e2e::MainWindow},
    {L"home-page", e2e::HomePage},
    {L"scaled-window", e2e::ScaledWindow},
    {L"resources", e2e::Resources},
    {L"create", e2e::CreateInvertedSectors},
    {L"create-x-unadjoined", e2e::CreateAlongXWithoutAdjoins},
    {L"refused-lengths", e2e::RefusedLengths},
    {L"editor-lost", e2e::EditorLostDuringRun},
    {L"demo", e2e::Demo},
    {L"demo-by-hand", e2e::DemoByHand},
    {L"level-view", e2e::LevelView},
};

int Usage() {
    std::fprintf(stderr, "usage: e2e_driver SCENARIO --vorlane EXE --edsim EXE --level FILE --out DIR [--ppi N]\n"
                         "scenarios:");
    for (const auto& [name, run] : kScenarios) std::fprintf(stderr, " %s", e2e::Narrow(name).c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], e2e::kRecordAddress) == 0) return e2e::RecordOpenedAddress(argv[2], argv[3]);
    if (argc < 2) return Usage();
    const auto scenario = kScenarios.find(argv[1]);
    if (scenario == kScenarios.end()) return Usage();

    // An apartment for the driver's own attach to the editor it starts.
    CoInitialize(nullptr);
    Context context;
    context.name = argv[1];
    const std::map<std::wstring, std::wstring*> paths = {
        {L"--vorlane", &context.vorlane}, {L"--edsim", &context.edsim},
        {L"--level", &context.level},     {L"--out", &context.outDir}};
    for (int i = 2; i + 1 < argc; i += 2) {
        if (const auto path = paths.find(argv[i]); path != paths.end()) {
            *path->second = argv[i + 1];
        } else if (std::wcscmp(argv[i], L"--ppi") == 0) {
            context.ppi = _wtoi(argv[i + 1]);
        } else {
            return Usage();
        }
    }
    if (argc % 2 != 0 || context.vorlane.empty() || context.outDir.empty()) return Usage();

    std::printf("scenario %s\n", e2e::Narrow(argv[1]).c_str());
    try {
        scenario->second(context);
    } catch (const std::exception& error) {
        context.checks.That(false, std::string("stopped: ") + error.what());
    }
    const int failures = context.checks.Failures();
    std::printf("%s: %d failed check%s\n", failures ? "FAILED" : "PASSED", failures, failures == 1 ? "" : "s");
    return failures ? 1 : 0;
}
