/*
 * Holds one Session and passes settings, log, faults and listeners through to it. The same shared
 * pointer goes to each automation object made here, so a change made through the Editor reaches
 * the state those objects work on.
 */
#include "simulator/dispatch/Editor.h"

#include "simulator/dispatch/Session.h"
#include "simulator/dispatch/VariantText.h"

namespace simulator {

Editor::Editor() : Editor(Document{}) {}

Editor::Editor(Document document) : session_(std::make_shared<Session>()) {
  session_->document = std::move(document);
  session_->version = R8Variant(0.9);
}

// Objects still alive keep the session; only the listeners, which may point into the caller, go.
Editor::~Editor() {
  session_->onChange = nullptr;
  session_->onLastRelease = nullptr;
  session_->onCallLimit = nullptr;
}

Document& Editor::GetDocument() { return session_->document; }

int32_t Editor::MapMode() const { return session_->mapMode; }
void Editor::SetMapMode(int32_t mode) { session_->mapMode = mode; }

const automation::OleVariant& Editor::Version() const { return session_->version; }
void Editor::SetVersion(automation::OleVariant version) { session_->version = std::move(version); }

const Dialect& Editor::GetDialect() const { return session_->dialect; }
void Editor::SetDialect(Dialect dialect) { session_->dialect = std::move(dialect); }

CallLog& Editor::Log() { return session_->log; }
FaultPlan& Editor::Faults() { return session_->faults; }

// With 5, both fields start at 5: budgetLeft is what remains, budget the number granted. Without a
// value budgetLeft is empty and budget is 0.
void Editor::SetCallBudget(std::optional<uint64_t> invokes) {
  session_->budgetLeft = invokes;
  session_->budget = invokes.value_or(0);
}

// An empty optional does not equal 0, so an editor without a budget is not reported as used up.
bool Editor::CallBudgetUsedUp() const { return session_->budgetLeft == uint64_t{0}; }

void Editor::SetCallLimit(std::optional<uint64_t> calls, std::function<void()> onExceeded) {
  session_->callsLeft = calls;
  session_->onCallLimit = std::move(onExceeded);
}

int64_t Editor::LiveObjects() const { return static_cast<int64_t>(session_->live.size()); }

// The qualifier is needed because the plain name would find this member, which takes no argument.
std::map<std::string, uint64_t> Editor::ReferencesByObject() const { return simulator::ReferencesByObject(*session_); }

automation::OleVariant Editor::Application() {
  return automation::OleVariant(MakeObject(session_, ObjectId{ObjectKind::Application}));
}

// A null out pointer is refused before an object is made; otherwise QueryInterface decides which
// interface the caller gets, and its HRESULT is returned unchanged.
HRESULT Editor::CreateApplication(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const auto app = MakeObject(session_, ObjectId{ObjectKind::Application});
  return app->QueryInterface(riid, object);
}

// A new listener replaces the previous one, and an empty function removes it.
void Editor::OnChange(std::function<void()> listener) { session_->onChange = std::move(listener); }
void Editor::OnLastRelease(std::function<void()> listener) { session_->onLastRelease = std::move(listener); }

}  // namespace simulator
