// Attaching by programmatic identifier: natively through the stand-in's registration table, on Windows
// through the real registry and a class object registered by this process.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "automation/Attach.h"
#include "automation/OleText.h"
#include "tests/support/ScriptedDispatch.h"
#include "tests/support/SystemText.h"

#ifdef _WIN32
#include <cstdio>
#else
#include "platform/com/StandIn.h"
#endif

namespace {

using automation::AttachToServer;
using automation::AutomationError;
using testing_support::ScriptedDispatch;
using testing_support::SystemText;

using Creator = std::function<HRESULT(REFIID riid, void** ppv)>;

const CLSID kTestClass = {0x6f1c2a47, 0x93d0, 0x4b8e, {0xa1, 0x55, 0x2e, 0x7c, 0x90, 0x31, 0xd4, 0x0b}};
const char kProgId[] = "Vorlane.AttachTest";

// An object that answers IUnknown only.
class UnknownOnly final : public IUnknown {
public:
  // Clears the out pointer before refusing, so a caller that asks for IDispatch gets E_NOINTERFACE
  // and a null pointer.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  // Only counts: the object lives on the test's stack, and the test reads the count afterwards to
  // see that attaching gave back what it took.
  STDMETHODIMP_(ULONG) Release() override { return --references_; }
  ULONG references_ = 1;
};

#ifdef _WIN32

// Passes the creation request on to the Creator, so that each test decides which object or error
// code the server gives. It lives as a member of TestRegistration, so Release never deletes it.
class ClassFactory final : public IClassFactory {
public:
  explicit ClassFactory(Creator create) : create_(std::move(create)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return --references_; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(riid, ppv);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
  Creator create_;
  ULONG references_ = 1;
};

// HKCR\<progId>\CLSID names the class, and this process offers the class object.
class TestRegistration {
public:
  // The registry entry leads from the name to the class, and the class object registered after it
  // leads from the class to the factory; attaching by name needs both.
  TestRegistration(const char* progId, const CLSID& clsid, Creator create)
      : key_(automation::OleFromUtf8(progId)), factory_(std::move(create)) {
    // A class identifier in braces takes 38 characters, 39 with the terminator, so 40 is enough.
    wchar_t clsidText[40];
    StringFromGUID2(clsid, clsidText, 40);
    const std::wstring subKey = key_ + L"\\CLSID";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      // The size is in bytes and counts the terminator: (38 + 1) * 2 = 78.
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsidText),
                     static_cast<DWORD>((wcslen(clsidText) + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
    CoRegisterClassObject(clsid, &factory_, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  // The class object is revoked while factory_ still exists, since members are destroyed after
  // this body. The registry key goes with its CLSID subkey.
  ~TestRegistration() {
    CoRevokeClassObject(cookie_);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key_.c_str());
  }

private:
  std::wstring key_;
  ClassFactory factory_;
  DWORD cookie_ = 0;
};

#else

// Offers the same constructor as the Windows class, so the tests below read the same on both
// platforms.
class TestRegistration {
public:
  TestRegistration(const char* progId, const CLSID& clsid, Creator create) : progId_(automation::OleFromUtf8(progId)) {
    standin::RegisterServer(progId_, clsid, std::move(create));
  }
  ~TestRegistration() { standin::UnregisterServer(progId_); }

private:
  std::u16string progId_;
};

#endif

class AttachTest : public ::testing::Test {
protected:
  // The apartment spans the whole test body, so registrations and variants local to a test are
  // gone before TearDown leaves it.
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }

  // Attaching must fail with `code` and its system text.
  static void ExpectFailure(const char* progId, HRESULT code) {
    // Looked up outside the try block: a code missing from the table throws std::out_of_range and
    // fails the test instead of passing for an attach error.
    const std::string message = SystemText(code);
    try {
      (void)AttachToServer(progId);
      ADD_FAILURE() << "attached to " << progId;
    } catch (const AutomationError& error) {
      EXPECT_EQ(error.Code(), code);
      EXPECT_EQ(error.Message(), message);
    }
  }
};

TEST_F(AttachTest, RegisteredServerGivesItsDispatch) {
  ScriptedDispatch server;
  server.Define("Version");
  {
    TestRegistration registration(kProgId, kTestClass,
                                  [&](REFIID riid, void** ppv) { return server.QueryInterface(riid, ppv); });
    // Declared after the registration, so it is released first when the block ends; the count
    // checked below must then be back to the test's own 1.
    const automation::OleVariant app = AttachToServer(kProgId);
    ASSERT_EQ(app.Type(), VT_DISPATCH);
    // Compares the pointer itself, so a wrapper around the server would not pass.
    EXPECT_EQ(app.Dispatch(), static_cast<IDispatch*>(&server));
    (void)app.Get("Version");
    EXPECT_EQ(server.Calls().size(), 1u);
  }
  EXPECT_EQ(server.References(), 1u);
}

TEST_F(AttachTest, UnregisteredProgIdIsReported) { ExpectFailure("Vorlane.NoSuchServer", CO_E_CLASSSTRING); }

TEST_F(AttachTest, FailingServerIsReported) {
  // The creator fails without touching ppv; its code must reach the caller unchanged.
  TestRegistration registration(kProgId, kTestClass, [](REFIID, void**) { return CO_E_SERVER_EXEC_FAILURE; });
  ExpectFailure(kProgId, CO_E_SERVER_EXEC_FAILURE);
}

TEST_F(AttachTest, ObjectRefusingDispatchIsReported) {
  UnknownOnly object;
  {
    TestRegistration registration(kProgId, kTestClass,
                                  [&](REFIID riid, void** ppv) { return object.QueryInterface(riid, ppv); });
    ExpectFailure(kProgId, E_NOINTERFACE);
  }
  // The failed attach must leave no reference behind.
  EXPECT_EQ(object.references_, 1u);
}

}  // namespace
