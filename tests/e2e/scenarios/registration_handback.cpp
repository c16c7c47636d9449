// edsim.exe's registration as "JED.App", seen from outside: with a stand-in for the real editor
// registered per user and another machine-wide, `reg export` of every key involved reads the same before
// `edsim /register` and after `edsim /unregister`, and again after a /register that a crash cut short at
// each of its changes to the registry in turn (--crash-at-registry-change), once the next /unregister,
// or the next /register and /unregister, ran. Across bitness, edsim of one bitness registering and edsim
// of the other unregistering, each way round, leaves every key of both views of the registry as before.
//
//   registration_handback given-back --out DIR --edsim EXE [--level FILE --ppi N]   (as run-case calls it)
//   registration_handback across-bitness --out DIR --edsim EXE --other-edsim EXE [--level FILE --ppi N]

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/harness/Check.h"
#include "tests/e2e/harness/Process.h"
#include "win32/Handles.h"

namespace {

constexpr DWORD kTimeoutMs = 20000;
// The reg.exe of this program's bitness, which sees the registry as edsim of the same build does.
constexpr const wchar_t* kReg = L"C:\\windows\\system32\\reg.exe";

const std::wstring kUserClass = L"{6A3E0C11-52D4-4F0B-9E61-0000000000A1}";
const std::wstring kUserServer = L"C:\\JED\\jed.exe";
const std::wstring kMachineClass = L"{6A3E0C11-52D4-4F0B-9E61-0000000000B2}";
const std::wstring kMachineServer = L"\"C:\\Program Files\\JED\\jed.exe\" /automation";
const std::wstring kEdsimClass = L"{4F97F09E-ACCE-4126-A14B-EBB931802494}";

// Every key that registering JED.App may touch, the journal of the takeover among them, in the 64-bit
// view, where the 32-bit one's classes are below Wow6432Node.
const wchar_t* const kKeys[] = {
    L"HKCU\\Software\\Classes",
    L"HKCU\\Software\\Vorlane",
    L"HKLM\\Software\\Classes\\JED.App",
    L"HKLM\\Software\\Classes\\CLSID\\{4F97F09E-ACCE-4126-A14B-EBB931802494}",
    L"HKLM\\Software\\Classes\\CLSID\\{6A3E0C11-52D4-4F0B-9E61-0000000000B2}",
    L"HKLM\\Software\\Classes\\Wow6432Node\\JED.App",
    L"HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\{4F97F09E-ACCE-4126-A14B-EBB931802494}",
};

e2e::Checks checks;
// How the scenario's files in --out begin, so that scenarios run side by side never share one.
std::wstring filesNamed = L"registration";

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
  DWORD code;
  std::string output;  // what it wrote to its standard output
};

// Runs a program to its end with its standard output and errors in a file of `out`.
Outcome RunCapturing(const std::wstring& exe, const std::wstring& args, const std::wstring& out) {
  const std::wstring file = out + L"\\" + filesNamed + L"-output.txt";
  DWORD code = 0;
  {
    const win32::UniqueFileHandle output = e2e::InheritableFile(file);
    code = e2e::Run(exe, args, kTimeoutMs, {.ownHandles = true, .output = output.Get(), .error = output.Get()});
  }
  const std::string text = ReadFile(file);
  std::printf("%s\n%s", e2e::Narrow(e2e::Quote(exe) + L" " + args).c_str(), text.c_str());
  return {code, text};
}

void Reg(const std::wstring& args) {
  if (e2e::Run(kReg, args, kTimeoutMs) != 0) throw e2e::Fatal("reg " + e2e::Narrow(args) + " failed");
}

// The stand-ins for the real editor: a class registered per user, with a ProgID as an installer writes
// one, and another class machine-wide, each with its LocalServer32.
void RegisterTheRealEditor() {
  Reg(L"add HKCU\\Software\\Classes\\JED.App /ve /d \"JED Application\" /f");
  Reg(L"add HKCU\\Software\\Classes\\JED.App\\CLSID /ve /d " + kUserClass + L" /f");
  Reg(L"add HKCU\\Software\\Classes\\JED.App\\CurVer /ve /d JED.App.8 /f");
  Reg(L"add HKCU\\Software\\Classes\\CLSID\\" + kUserClass + L"\\LocalServer32 /ve /d " + e2e::Quote(kUserServer) +
      L" /f");
  Reg(L"add HKLM\\Software\\Classes\\JED.App\\CLSID /ve /d " + kMachineClass + L" /f");
  Reg(L"add HKLM\\Software\\Classes\\JED.App /v Insertable /t REG_DWORD /d 1 /f");
  Reg(L"add HKLM\\Software\\Classes\\CLSID\\" + kMachineClass + L"\\LocalServer32 /ve /d " +
      e2e::Quote(kMachineServer) + L" /f");
}

// `reg export` of every key, one after another; "absent" for a key that is not there.
std::string Export(const std::wstring& out) {
  const std::wstring file = out + L"\\" + filesNamed + L"-export.reg";
  std::string all;
  for (const wchar_t* key : kKeys) {
    DeleteFileW(file.c_str());
    const bool found =
        e2e::Run(kReg, L"export " + e2e::Quote(key) + L" " + e2e::Quote(file) + L" /y /reg:64", kTimeoutMs) == 0;
    const std::string text = ReadFile(file);
    // reg writes UTF-16; the keys and values here are ASCII.
    std::string narrow;
    for (size_t i = 2; found && i + 1 < text.size(); i += 2) narrow += text[i];
    all += e2e::Narrow(key) + (found ? ":\n" + narrow : ": absent\n");
  }
  return all;
}

std::wstring ClassOfJedApp() {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(L"JED.App", &clsid))) return L"none";
  wchar_t text[40];
  StringFromGUID2(clsid, text, 40);
  return text;
}

// The registry as before, and also as a file of `out` when it is not, to compare by eye.
void SameAsBefore(const std::string& before, const std::wstring& out, const std::string& when) {
  const std::string now = Export(out);
  if (checks.That(now == before, "the keys read as before, " + when)) return;
  std::ofstream(std::filesystem::path(out + L"\\" + filesNamed + L"-before.txt")) << before;
  std::ofstream(std::filesystem::path(out + L"\\" + filesNamed + L"-after.txt")) << now;
  checks.Note("the exports are in " + e2e::Narrow(filesNamed) + "-before.txt and -after.txt");
}

constexpr DWORD kCrashExitCode = 3;  // edsim's, when --crash-at-registry-change ends it

// /register cut short by a crash in place of each of its changes to the registry in turn, each followed
// by the next start, alternately /unregister and /register with /unregister: the registry as before.
void CutShortAtEachChange(const std::wstring& edsim, const std::string& before, const std::wstring& out) {
  for (int change = 1;; ++change) {
    const std::string at = "change " + std::to_string(change);
    const DWORD code =
        RunCapturing(edsim, L"/register --crash-at-registry-change " + std::to_wstring(change), out).code;
    if (code == 0) {
      checks.That(change > 8,
                  "/register makes more than 8 changes to the registry (it made " + std::to_string(change - 1) + ")");
      RunCapturing(edsim, L"/unregister", out);
      SameAsBefore(before, out, "after a /register that ran through and /unregister");
      return;
    }
    if (!checks.Equal("the exit code of /register ended at " + at, code, kCrashExitCode)) return;
    if (change % 2 == 0)
      checks.Equal("the next /register's exit code after " + at, RunCapturing(edsim, L"/register", out).code, 0ul);
    checks.Equal("/unregister's exit code after " + at, RunCapturing(edsim, L"/unregister", out).code, 0ul);
    SameAsBefore(before, out, "after a /register cut short at " + at + " and the next start");
  }
}

void GivenBack(const std::wstring& edsim, const std::wstring& out) {
  RegisterTheRealEditor();
  const std::wstring named = ClassOfJedApp();
  checks.That(named == kUserClass || named == kMachineClass, "JED.App names one of the editor's classes");
  const std::wstring server = named == kUserClass ? kUserServer : kMachineServer;
  const std::string before = Export(out);

  const Outcome registered = RunCapturing(edsim, L"/register", out);
  checks.Equal("edsim /register's exit code", registered.code, 0ul);
  // The per-user program is named also where the lookup does not see it (Wine).
  for (const std::wstring& part : {named, server, kUserClass, kUserServer, std::wstring(L"will give it back")})
    checks.That(registered.output.find(e2e::Narrow(part)) != std::string::npos, "it says: " + e2e::Narrow(part));
  checks.That(ClassOfJedApp() == kEdsimClass, "JED.App names edsim's class");
  checks.That(Export(out) != before, "the registration is written");

  checks.Equal("edsim /unregister's exit code", RunCapturing(edsim, L"/unregister", out).code, 0ul);
  SameAsBefore(before, out, "after /register and /unregister");
  checks.That(ClassOfJedApp() == named, "JED.App names the editor's class again");

  const Outcome again = RunCapturing(edsim, L"/unregister", out);
  checks.That(again.output.find("nothing changed") != std::string::npos, "a second /unregister changes nothing");
  SameAsBefore(before, out, "after a second /unregister");

  CutShortAtEachChange(edsim, before, out);
  checks.That(ClassOfJedApp() == named, "JED.App names the editor's class in the end");
}

// The registration of one bitness given back by edsim of the other, each way round.
void AcrossBitness(const std::wstring& edsim, const std::wstring& otherEdsim, const std::wstring& out) {
  RegisterTheRealEditor();
  const std::wstring named = ClassOfJedApp();
  const std::string before = Export(out);
  for (const bool otherRegisters : {true, false}) {
    const std::wstring& registering = otherRegisters ? otherEdsim : edsim;
    const std::wstring& unregistering = otherRegisters ? edsim : otherEdsim;
    const std::string how = otherRegisters ? "the other bitness's /register and this one's /unregister"
                                           : "this bitness's /register and the other one's /unregister";
    checks.Equal("/register's exit code, " + how, RunCapturing(registering, L"/register", out).code, 0ul);
    checks.That(Export(out) != before, "the registration is written, " + how);
    checks.Equal("/unregister's exit code, " + how, RunCapturing(unregistering, L"/unregister", out).code, 0ul);
    SameAsBefore(before, out, "after " + how);
  }
  checks.That(ClassOfJedApp() == named, "JED.App names the editor's class in the end");
}

std::wstring Option(int argc, wchar_t** argv, const wchar_t* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::wstring(argv[i]) == name) return argv[i + 1];
  throw e2e::BadInput("missing " + e2e::Narrow(name));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    const std::wstring scenario = argc > 1 ? argv[1] : L"";
    if (scenario == L"given-back") {
      GivenBack(Option(argc, argv, L"--edsim"), Option(argc, argv, L"--out"));
    } else if (scenario == L"across-bitness") {
      filesNamed = L"registration-across-bitness";
      AcrossBitness(Option(argc, argv, L"--edsim"), Option(argc, argv, L"--other-edsim"), Option(argc, argv, L"--out"));
    } else {
      throw e2e::BadInput("unknown scenario \"" + e2e::Narrow(scenario) + "\" (given-back, across-bitness)");
    }
  } catch (const e2e::BadInput& e) {
    std::printf("registration_handback: %s\n", e.what());
    return 2;
  } catch (const e2e::Fatal& e) {
    checks.That(false, e.what());
  }
  std::printf("%d failed\n", checks.Failures());
  return checks.Failures() ? 1 : 0;
}
