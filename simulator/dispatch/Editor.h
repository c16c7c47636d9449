#pragma once
// The simulated editor: a level with the editor's state around it (current sector and surface,
// multi-selection, MapMode, Version), reachable through automation objects that answer every member the
// tool uses, as the real editor's do:
//
//   application  Version, NMultiSelected(0), GetSelectedSC(i), CurSC, Level, SetCurSF(sector, surface),
//                SendKey(shift, key), property MapMode (get and put)
//   level        GetSector(i), AddSector
//   sector       NVertices, NSurfaces, GetSurface(i), GetVertex(i, x, y, z), AddVertex(x, y, z),
//                AddSurface, Update
//   surface      NVertices, GetVertex(i), GetNormal(x, y, z), InsertVertex(position, vertex), Update
//
// Answers follow from the model. Arguments may come by value or by reference, as VT_I4, VT_R8 or any kind
// that converts; x, y, z of GetVertex and GetNormal must be doubles by reference (VT_BYREF|VT_R8) and are
// written. A wrong argument count, an argument that does not convert, an index out of range or a by-value
// output answers DISP_E_EXCEPTION with a description that says which argument and why. Names resolve
// without regard to case; an unknown name gives DISP_E_UNKNOWNNAME.
//
// SendKey(0, 65) with MapMode 1 adjoins the current surface (see Level::Adjoin); other keys, other shift
// states and other map modes are accepted and do nothing. NMultiSelected takes the kind of selection as
// its argument; only 0, sectors, is kept. AddVertex answers the new vertex's index.
//
// Every Get of Level, GetSector or GetSurface hands out a new object; objects count in LiveObjects() until
// their last reference is released, and each counts the references its clients hold on it. Objects keep
// the editor's state alive, so releasing them after the Editor is gone is safe. Single-threaded, like the
// apartment it serves.
//
// For tests (through this interface, not automation): the log of calls, the fault plan, the count of
// live objects and of the references held on them, a call budget and a call limit. A test hands the editor to the tool
// either directly (Application()) or by making attaching to "JED.App" in this process reach it (InProcessServer,
// simulator/dispatch/Registration.h), natively and under Wine alike.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "automation/OleVariant.h"
#include "simulator/dispatch/CallLog.h"
#include "simulator/dispatch/Dialect.h"
#include "simulator/dispatch/FaultPlan.h"
#include "simulator/model/Document.h"

namespace simulator {

struct Session;

class Editor {
public:
  Editor();
  explicit Editor(Document document);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Document& GetDocument();
  Level& GetLevel() { return GetDocument().level; }

  int32_t MapMode() const;
  void SetMapMode(int32_t mode);
  // What Version answers; by default a double 0.9, which passes the tool's check.
  const automation::OleVariant& Version() const;
  void SetVersion(automation::OleVariant version);
  // How it answers where editors differ (Dialect.h); by default as edsim does.
  const Dialect& GetDialect() const;
  void SetDialect(Dialect dialect);

  CallLog& Log();
  FaultPlan& Faults();
  // After `invokes` more Invoke calls, every Invoke fails with DISP_E_EXCEPTION "The call budget of N
  // calls is used up", so that a hostile count cannot make a run go on for ever. None: no limit (default).
  void SetCallBudget(std::optional<uint64_t> invokes);
  // Whether a budget is set and every Invoke it allows has been made.
  bool CallBudgetUsedUp() const;
  // After `calls` more calls (GetIDsOfNames and Invoke alike), every further call first calls
  // `onExceeded`, which may throw to break off a client that does not stop: the harness's guard against
  // a run that never ends. None: no limit (default).
  void SetCallLimit(std::optional<uint64_t> calls, std::function<void()> onExceeded);
  // Automation objects of this editor not yet released.
  int64_t LiveObjects() const;
  // The references held on those objects, summed over the objects of each name as the call log writes
  // it: {"app": 1, "sector[3]": 2}.
  std::map<std::string, uint64_t> ReferencesByObject() const;

  // A new application object (one reference, owned by the variant).
  automation::OleVariant Application();
  // Creates an application object for riid, as IClassFactory::CreateInstance does.
  HRESULT CreateApplication(REFIID riid, void** object);

  // Called after every call that changed the level or the editor's state (the window redraws).
  void OnChange(std::function<void()> listener);
  // Called when LiveObjects() falls to zero (a local server started for its clients may then end).
  void OnLastRelease(std::function<void()> listener);

private:
  std::shared_ptr<Session> session_;
};

}  // namespace simulator
