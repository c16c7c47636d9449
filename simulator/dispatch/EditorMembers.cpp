// The editor's members: what the application, the level, a sector and a surface answer, over the model.

#include <string>

#include "rtl/NumberText.h"
#include "simulator/dispatch/Members.h"

namespace simulator::dispatch {

namespace {

// The editor's own keyboard command for "adjoin the current surface", in the map mode that has it.
constexpr int32_t kAdjoinKey = 65;  // 'A'
constexpr int32_t kAdjoinMapMode = 1;

// Throws unless argument 0 comes out as 0, so NMultiSelected(1) fails with DISP_E_BADINDEX instead
// of answering the number of selected sectors.
void RequireSectorSelection(const Call& call) {
  const int32_t kind = call.args.Int(0);
  if (kind != 0) throw CallError("only the sector selection (0) is kept, not " + std::to_string(kind), DISP_E_BADINDEX);
}

// The order of entries matters: DISPIDs are positions from 1, so Version is 1 and MapMode is 8,
// and an entry inserted in between renumbers those after it. Handlers are plain function pointers,
// so they capture nothing and take all their state from the Call.
const std::vector<Member> kApplication = {
    {"Version", {}, [](Call& c) { c.result = c.session->version; }},
    {"NMultiSelected",
     {"kind"},
     [](Call& c) {
       RequireSectorSelection(c);
       c.Return(static_cast<int32_t>(c.document().selection.size()));
     }},
    {"GetSelectedSC",
     {"position"},
     [](Call& c) {
       const int32_t i = c.args.Int(0);
       const auto& selection = c.document().selection;
       // Valid positions run from 0 to size - 1: with two sectors selected 2 is refused, and with
       // none selected every position is.
       if (i < 0 || static_cast<size_t>(i) >= selection.size())
         throw CallError("selection position " + std::to_string(i) + " is out of range (" +
                             rtl::Counted(selection.size(), "sector is", "sectors are") + " selected)",
                         DISP_E_BADINDEX);
       c.Return(selection[static_cast<size_t>(i)]);
     }},
    {"CurSC", {}, [](Call& c) { c.Return(c.document().currentSector); }},
    {"Level", {}, [](Call& c) { c.Return(ObjectId{ObjectKind::Level}); }},
    {"SetCurSF",
     {"sector", "surface"},
     [](Call& c) {
       const SurfaceRef ref{c.args.Int(0), c.args.Int(1)};
       // The check comes before either assignment, so a refused pair leaves the current sector and
       // surface as they were and calls no listener.
       c.level().GetSurface(ref);  // refuses a surface that does not exist
       c.document().currentSector = ref.sector;
       c.document().currentSurface = ref.surface;
       c.Changed();
     }},
    {"SendKey",
     {"shift", "key"},
     [](Call& c) {
       const int32_t shift = c.args.Int(0), key = c.args.Int(1);
       const Document& d = c.document();
       // Any other key, shift state or map mode, or a negative current index, skips the block: the
       // call still succeeds, without a result and without reporting a change.
       if (shift == 0 && key == kAdjoinKey && c.session->mapMode == kAdjoinMapMode && d.currentSector >= 0 &&
           d.currentSurface >= 0) {
         c.level().Adjoin({d.currentSector, d.currentSurface});
         c.Changed();
       }
     }},
    {"MapMode",
     {"mode"},
     [](Call& c) {
       // One handler serves both directions and tells them apart by the argument count: a write
       // brings the new mode as its only argument, a read brings none.
       if (c.args.Count() == 1) {
         c.session->mapMode = c.args.Int(0);
         c.Changed();
       } else {
         c.Return(c.session->mapMode);
       }
     },
     true},
};

const std::vector<Member> kLevel = {
    {"GetSector",
     {"index"},
     [](Call& c) {
       const int32_t s = c.args.Int(0);
       // The object handed out carries only the index, not the sector itself, so its members look
       // the sector up again on each call.
       c.level().GetSector(s);  // refuses a sector that does not exist
       c.Return(ObjectId{ObjectKind::Sector, s});
     }},
    {"AddSector",
     {},
     [](Call& c) {
       c.Return(c.level().AddSector());
       c.Changed();
     }},
};

const std::vector<Member> kSector = {
    {"NVertices",
     {},
     [](Call& c) { c.Return(static_cast<int32_t>(c.level().GetSector(c.self.sector).vertices.size())); }},
    {"NSurfaces",
     {},
     [](Call& c) { c.Return(static_cast<int32_t>(c.level().GetSector(c.self.sector).surfaces.size())); }},
    {"GetSurface",
     {"index"},
     [](Call& c) {
       // The sector comes from the object and only the surface index from the caller:
       // GetSurface(1) on sector[3] answers surface[3:1].
       const SurfaceRef ref{c.self.sector, c.args.Int(0)};
       c.level().GetSurface(ref);  // refuses a surface that does not exist
       c.Return(ObjectId{ObjectKind::Surface, ref.sector, ref.surface});
     }},
    {"GetVertex",
     {"index", "x", "y", "z"},
     [](Call& c) {
       const int32_t v = c.args.Int(0);
       // All three outputs are checked and bound before the vertex is looked up, so a bad output
       // or index throws while the caller's variables are still untouched.
       double &x = c.args.Output(1), &y = c.args.Output(2), &z = c.args.Output(3);
       const Vec3& p = c.level().GetVertex(c.self.sector, v);
       x = p.x;
       y = p.y;
       z = p.z;
     }},
    {"AddVertex",
     {"x", "y", "z"},
     [](Call& c) {
       // Initialisers in braces are evaluated left to right, so x is converted before y and z, and
       // a failed conversion throws before the level gains a vertex.
       c.Return(c.level().AddVertex(c.self.sector, {c.args.Double(0), c.args.Double(1), c.args.Double(2)}));
       c.Changed();
     }},
    {"AddSurface",
     {},
     [](Call& c) {
       c.Return(c.level().AddSurface(c.self.sector));
       c.Changed();
     }},
    {"Update",
     {},
     [](Call& c) {
       c.level().UpdateSector(c.self.sector);
       c.Changed();
     }},
};

const std::vector<Member> kSurface = {
    {"NVertices",
     {},
     [](Call& c) { c.Return(static_cast<int32_t>(c.level().GetSurface(c.surface()).vertices.size())); }},
    {"GetVertex", {"position"}, [](Call& c) { c.Return(c.level().SurfaceVertex(c.surface(), c.args.Int(0))); }},
    {"GetNormal",
     {"x", "y", "z"},
     [](Call& c) {
       double &x = c.args.Output(0), &y = c.args.Output(1), &z = c.args.Output(2);
       // The dialect's length scales the model's normal: with normalLength 2, a unit normal (0, 0,
       // 1) reaches the caller as (0, 0, 2).
       const Vec3 n = Scaled(c.level().Normal(c.surface()), c.session->dialect.normalLength);
       x = n.x;
       y = n.y;
       z = n.z;
     }},
    {"InsertVertex",
     {"position", "vertex"},
     [](Call& c) {
       // If this throws, Changed is skipped, so the listener hears only of insertions that went
       // through.
       c.level().InsertVertex(c.surface(), c.args.Int(0), c.args.Int(1));
       c.Changed();
     }},
    {"Update",
     {},
     [](Call& c) {
       c.level().UpdateSurface(c.surface());
       c.Changed();
     }},
};

}  // namespace

const std::vector<Member>& MembersOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Application: return kApplication;
    case ObjectKind::Level: return kLevel;
    case ObjectKind::Sector: return kSector;
    case ObjectKind::Surface: return kSurface;
  }
  // Reached only by a value outside the enumerators.
  return kApplication;
}

}  // namespace simulator::dispatch
