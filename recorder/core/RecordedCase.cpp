/*
 * Follows a recording as the sequence of calls the tool is expected to make, and works back from
 * the answers to the level and the window inputs behind them. Follower passes over the calls once,
 * CREATE by CREATE, while facts about sectors gather across the whole recording; only then does it
 * build the level and infer each CREATE's axis, length and adjoin box. Two exceptions steer it:
 * CreateEnded closes one CREATE and keeps what it showed, whereas RecordingError gives up the
 * whole recording. The functions after it turn the finished case into JSON, a copy for comparison
 * and readable text.
 */
#include "recorder/core/RecordedCase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "automation/OleVariant.h"
#include "recorder/core/CallText.h"
#include "recorder/core/ExactNumber.h"
#include "recorder/core/Variants.h"
#include "rtl/CheckedFloat.h"
#include "rtl/FloatCompare.h"
#include "rtl/TextToFloat.h"
#include "simulator/model/LevelFile.h"

namespace recorder {

namespace {

using simulator::Document;
using simulator::SurfaceRef;
using simulator::Vec3;

constexpr uint32_t kApplication = 1;
// The position of a letter here is the axis number that Along takes; InputsOf goes both ways
// between the two.
constexpr const char* kAxes = "XYZ";

// The tool ended its CREATE here: the editor failed the call, or answered what the tool cannot use.
struct CreateEnded {};

double Along(const Vec3& p, size_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to one with the same bits.
bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Takes an index from zero and names the call from one.
std::string CallName(size_t index, const Call& call) {
  return "call " + std::to_string(index + 1) + " (" + CallText(call) + ")";
}

// What the recording shows of one sector of the level: each first answer counts.
struct SurfaceFacts {
  std::optional<Vec3> normal;
  // Known only once a sector was built from this surface, since Build is where corners are read.
  std::optional<std::vector<int32_t>> corners;
};

struct SectorFacts {
  std::vector<Vec3> vertices;
  // None when each CREATE that reached the sector ended before its NSurfaces was answered;
  // BuildLevel then keeps the vertices alone.
  std::optional<int32_t> surfaceCount;
  std::map<int32_t, SurfaceFacts> surfaces;
};

// A surface's normal as one CREATE read it, and whether the tool built a sector from it, or ended there.
struct SeenNormal {
  Vec3 normal;
  bool built = false;
  // The CREATE stopped at this normal because of a NaN in it, which later points to the axis that
  // holds the NaN.
  bool endedHere = false;
};

// An inverted sector as the tool built it: the normal it was built for, its near and far rings.
struct Built {
  Vec3 normal;
  std::vector<Vec3> nearRing, farRing;
};

// What one CREATE showed, kept as it was seen; the inputs are inferred from it after the whole
// recording has been followed.
struct Create {
  size_t firstCall = 0;
  std::vector<int32_t> selection;
  // Set only when nothing was selected, as CurSC is asked only then.
  std::optional<int32_t> current;
  std::vector<Vec3> polled;  // every vertex the extent survey read, in order
  std::vector<SeenNormal> normals;
  std::vector<Built> built;
  // Set just before built grows, so it holds a value whenever built is not empty.
  std::optional<bool> adjoin;
};

// Follows the recording as the tool makes its calls, and gathers what the answers show.
class Follower {
public:
  // Keeps a reference to the calls, so the recording must outlive the Follower.
  explicit Follower(const Recording& recording) : calls_(recording.calls) {}

  // Expects Version first and then CREATEs up to the last call. A failed Version leaves the
  // version empty and the following goes on. Each round of the loop takes at least one call or
  // throws RecordingError, so it ends.
  RecordedCase Follow() {
    if (calls_.empty()) throw RecordingError("the recording holds no call: the tool's first is #1.Version");
    RecordedCase result;
    try {
      result.version = Answered(kApplication, "Version", 0).result;
    } catch (const CreateEnded&) {
    }
    while (next_ < calls_.size()) creates_.push_back(FollowCreate());
    result.document = BuildLevel(result);
    for (const Create& create : creates_) result.creates.push_back(InputsOf(create));
    result.failures = failures_;
    return result;
  }

private:
  // Looks ahead without taking the call; false past the end of the recording.
  bool Next(uint32_t object, std::string_view member, size_t ahead = 0) const {
    return next_ + ahead < calls_.size() && calls_[next_ + ahead].object == object &&
           calls_[next_ + ahead].member == member;
  }

  // The next call, which must be the one the tool makes here.
  const Call& Take(uint32_t object, std::string_view member, size_t args) {
    const std::string expected = "#" + std::to_string(object) + "." + std::string(member);
    if (next_ >= calls_.size())
      throw RecordingError("the recording is cut short: it ends after call " + std::to_string(calls_.size()) +
                           ", in the middle of a CREATE, where the tool makes " + expected + " next");
    const Call& call = calls_[next_];
    if (call.object != object || call.member != member)
      throw RecordingError(CallName(next_, call) + " is not a call the tool makes here: it makes " + expected);
    // A failed lookup has no Invoke and passes this check; Answered then ends the CREATE on it.
    if (SUCCEEDED(call.lookup) && !call.invoked)
      throw RecordingError(CallName(next_, call) + " is a lookup alone; the tool invokes every member it looks up");
    if (call.invoked && call.args.size() != args)
      throw RecordingError(CallName(next_, call) + " has " + std::to_string(call.args.size()) +
                           " arguments; the tool passes " + std::to_string(args));
    // Counted by member name over all objects, failed Invokes included, so that a failure can be
    // named as, say, the third GetVertex of the recording.
    if (call.invoked) ++invokes_[call.member];
    ++next_;
    return call;
  }

  // The next call, answered: a call the editor failed ends the CREATE.
  const Call& Answered(uint32_t object, std::string_view member, size_t args) {
    const Call& call = Take(object, member, args);
    if (FAILED(call.lookup) || FAILED(call.hresult)) {
      // Take has already moved next_ on, so it equals the failed call's number counted from one:
      // index 278 is reported as call 279. A failure without exception details ends the CREATE but
      // is not listed.
      if (call.exception) failures_.push_back({next_, call.member, invokes_[call.member], call.exception->description});
      throw CreateEnded{};
    }
    return call;
  }

  // The call taken last; there must have been one.
  const Call& Last() const { return calls_[next_ - 1]; }

  // The tool's own conversions of what the editor answered; a value it cannot use ends the CREATE.
  template <typename Convert>
  static auto Converted(const Call& call, Convert convert) {
    // The recorded answer is put back into a variant so that the conversion runs on it as on a
    // live answer. A missing result is converted as a default Value, and a conversion that throws
    // ends the CREATE.
    try {
      automation::OleVariant value;
      Store(call.result.value_or(Value{}), *value.Receive(), nullptr);
      return convert(value);
    } catch (const rtl::Exception&) {
      throw CreateEnded{};
    }
  }
  static int32_t Int(const Call& call) {
    return Converted(call, [](const auto& v) { return automation::ToInt32(v); });
  }
  static double Double(const Call& call) {
    return Converted(call, [](const auto& v) { return automation::ToDouble(v); });
  }
  // The count less one, as the tool takes the last index of a count.
  static int32_t LastIndex(const Call& call) {
    // A count of 8 gives 7, and a count of 0 gives -1, which makes the loops that run up to it do
    // nothing.
    return Converted(call, [](const auto& v) { return automation::ToInt32(automation::ToDouble(v) - 1.0); });
  }
  // The object answered, which the tool calls next; anything else ends the CREATE.
  static uint32_t ObjectOf(const Call& call) {
    if (!call.result || call.result->kind != VT_DISPATCH || !call.result->object) throw CreateEnded{};
    return *call.result->object;
  }

  // Checks an index the tool passed, both its value and that it went as VT_I4. It must run before
  // another call is taken, because the message finds its call at next_ - 1.
  void RequireIndex(const Call& call, size_t arg, int64_t index) const {
    const Value& in = call.args[arg].in;
    if (in.kind != VT_I4 || in.integer != index)
      throw RecordingError(CallName(next_ - 1, call) + " is not the call the tool makes here: its argument " +
                           std::to_string(arg + 1) + " would be " + std::to_string(index));
  }

  // Reads three doubles from consecutive arguments, beginning at first. With out set, the value
  // that came back is used, or the one passed in if none came back; without it, what the tool
  // passed counts, as for AddVertex.
  Vec3 Point(const Call& call, size_t first, bool out) const {
    double xyz[3];
    for (size_t i = 0; i < 3; ++i) {
      const Arg& arg = call.args[first + i];
      const Value& v = out && arg.out ? *arg.out : arg.in;
      if (v.kind != VT_R8)
        throw RecordingError(CallName(next_ - 1, call) + ": argument " + std::to_string(first + i + 1) +
                             " is not a double; the tool passes doubles");
      xyz[i] = v.real;
    }
    return {xyz[0], xyz[1], xyz[2]};
  }

  // Null means that nothing is to be learned of the sector, as it was not in the level at the
  // start. Otherwise asking creates the entry, so a sector that was fetched but showed no vertex
  // still counts as reached when the level is built.
  SectorFacts* FactsOf(int32_t sector) {
    if (firstAdded_ && sector >= *firstAdded_) return nullptr;  // a sector the tool built
    return &facts_[sector];
  }

  // The tool goes over the selection twice, reading all vertices first and building sectors
  // second. When either walk ends early, what create holds by then is still returned.
  Create FollowCreate() {
    Create create;
    create.firstCall = next_ + 1;
    try {
      WalkSelection(create, true, [&](int32_t sector) { Survey(create, sector); });
      WalkSelection(create, false, [&](int32_t sector) { Invert(create, sector); });
    } catch (const CreateEnded&) {
    }
    return create;
  }

  // Makes the calls that list the sectors to work on and runs process on each before asking for
  // the next, since the tool's calls interleave that way. Only the first walk stores the selection
  // or current sector; storing on both would list each selected sector twice.
  void WalkSelection(Create& create, bool first, const std::function<void(int32_t)>& process) {
    const double count = Double(Answered(kApplication, "NMultiSelected", 1));
    bool none = false;
    try {
      none = !rtl::Unequal(count, 0.0);
    } catch (const rtl::Exception&) {
      throw CreateEnded{};
    }
    if (none) {
      const int32_t sector = Int(Answered(kApplication, "CurSC", 0));
      if (first) create.current = sector;
      process(sector);
      return;
    }
    // The count is asked a second time because the tool does so: once to see whether anything is
    // selected, once for the loop's end.
    const int32_t last = LastIndex(Answered(kApplication, "NMultiSelected", 1));
    // The 64-bit counter can pass a last index of INT32_MAX without overflowing.
    for (int64_t position = 0; position <= last; ++position) {
      const Call& call = Answered(kApplication, "GetSelectedSC", 1);
      RequireIndex(call, 0, position);
      const int32_t sector = Int(call);
      if (first) create.selection.push_back(sector);
      process(sector);
    }
  }

  // Level is asked for anew at each fetch, and GetSector must be made on the object that this very
  // call answered.
  uint32_t FetchSector(int32_t index) {
    const uint32_t level = ObjectOf(Answered(kApplication, "Level", 0));
    const Call& call = Answered(level, "GetSector", 1);
    RequireIndex(call, 0, index);
    return ObjectOf(call);
  }

  // Reads a sector's vertices for two uses: polled takes each one, for the extent of this CREATE,
  // while facts takes only those of sectors that were there at the start.
  void Survey(Create& create, int32_t index) {
    const uint32_t sector = FetchSector(index);
    SectorFacts* facts = FactsOf(index);
    const int32_t last = LastIndex(Answered(sector, "NVertices", 0));
    for (int64_t v = 0; v <= last; ++v) {
      const Call& call = Answered(sector, "GetVertex", 4);
      RequireIndex(call, 0, v);
      const Vec3 p = Point(call, 1, true);
      create.polled.push_back(p);
      // Appends only the next vertex not yet known. A second read of a sector with 8 vertices adds
      // nothing, since v stays below 8, while a read cut off after 3 is continued by a later one
      // from v = 3.
      if (facts && static_cast<size_t>(v) == facts->vertices.size()) facts->vertices.push_back(p);
    }
  }

  // Goes over one sector's surfaces, reads each normal, and sees from the calls that follow
  // whether the tool built a sector from it.
  void Invert(Create& create, int32_t index) {
    const uint32_t sector = FetchSector(index);
    SectorFacts* facts = FactsOf(index);
    const int32_t count = Int(Answered(sector, "NSurfaces", 0));
    if (facts && !facts->surfaceCount) facts->surfaceCount = std::max(count, 0);
    for (int32_t i = 0; i < count; ++i) {
      const Call& get = Answered(sector, "GetSurface", 1);
      RequireIndex(get, 0, i);
      const uint32_t surface = ObjectOf(get);
      const Vec3 normal = Point(Answered(surface, "GetNormal", 3), 0, true);
      if (facts && !facts->surfaces[i].normal) facts->surfaces[i].normal = normal;
      SeenNormal seen{normal, false, false};
      // Nothing is taken yet: Level followed by AddSector is how a build begins, and Build then
      // takes both calls and checks their objects.
      seen.built = Next(kApplication, "Level") && next_ + 1 < calls_.size() && calls_[next_ + 1].member == "AddSector";
      const bool anyNan = std::isnan(normal.x) || std::isnan(normal.y) || std::isnan(normal.z);
      // A normal with a NaN and no build after it counts as the end when the recording stops there
      // or goes on with NMultiSelected, the call that opens a CREATE.
      seen.endedHere = !seen.built && anyNan && (next_ == calls_.size() || Next(kApplication, "NMultiSelected"));
      // Stored before the throw, so that Fits also sees the normal that ended the CREATE.
      create.normals.push_back(seen);
      if (seen.endedHere) throw CreateEnded{};
      if (seen.built) Build(create, index, i, sector, surface, normal);
    }
  }

  // Takes the calls that make one new sector from a surface: add it, copy the corners as two
  // rings, add the faces, and adjoin them if the box is ticked. What the calls show is stored
  // along the way, so a failure partway leaves only the facts completed before it.
  void Build(Create& create, int32_t index, int32_t surfaceIndex, uint32_t sector, uint32_t surface, Vec3 normal) {
    const int32_t added = Int(Answered(ObjectOf(Answered(kApplication, "Level", 0)), "AddSector", 0));
    // The first index AddSector ever answered divides the sectors there at the start from those
    // the tool made, for FactsOf as well as for BuildLevel.
    if (!firstAdded_) firstAdded_ = added;
    const uint32_t made = FetchSector(added);
    const int32_t n = Int(Answered(surface, "NVertices", 0));
    Built built{normal, {}, {}};
    std::vector<int32_t> corners;
    SectorFacts* facts = FactsOf(index);
    // Both rings read the same corners and vertices of the source surface; the first gives the
    // near points and the second the far ones. The points kept are those passed to AddVertex.
    for (int ring = 0; ring < 2; ++ring) {
      for (int32_t i = 0; i < n; ++i) {
        const Call& corner = Answered(surface, "GetVertex", 1);
        RequireIndex(corner, 0, i);
        const int32_t v = Int(corner);
        const Call& vertex = Answered(sector, "GetVertex", 4);
        RequireIndex(vertex, 0, v);
        // A corner must name a vertex that Survey stored. Two calls have been taken since the
        // corner's index was asked for, GetSurface's vertex number and the sector's GetVertex, so
        // the corner call stands at next_ - 2.
        if (facts && (v < 0 || static_cast<size_t>(v) >= facts->vertices.size()))
          throw RecordingError(CallName(next_ - 2, corner) + ": the editor answered vertex " + std::to_string(v) +
                               " of sector " + std::to_string(index) + ", which its NVertices did not count; a " +
                               "level cannot hold that");
        // The second ring asks for the same corners again, so they are stored from the first
        // alone.
        if (ring == 0) corners.push_back(v);
        (ring == 0 ? built.nearRing : built.farRing).push_back(Point(Answered(made, "AddVertex", 3), 0, false));
      }
    }
    // Reached only after both rings are complete; a CREATE that ends within them leaves the
    // corners unknown, and the surface is marked unread.
    if (facts && !facts->surfaces[surfaceIndex].corners) facts->surfaces[surfaceIndex].corners = corners;
    Answered(made, "Update", 0);
    // The calls that make one face, with one InsertVertex for each corner. The parameter hides the
    // outer list of the same name and is only a number.
    const auto face = [&](int32_t corners) {
      (void)Int(Answered(made, "AddSurface", 0));
      const uint32_t newSurface = ObjectOf(Answered(made, "GetSurface", 1));
      for (int32_t j = 0; j < corners; ++j) Answered(newSurface, "InsertVertex", 2);
      Answered(newSurface, "Update", 0);
    };
    // One face with n corners, n faces with four, and another with n. For n = 4 that is 6 faces
    // and 4 + 16 + 4 = 24 InsertVertex calls.
    face(n);
    for (int32_t k = 0; k < n; ++k) face(4);
    face(n);
    Answered(made, "Update", 0);
    Answered(kApplication, "MapMode", 1);
    // With the box cleared, the closing MapMode follows the first one directly; with it ticked,
    // NSurfaces and the adjoining calls stand between them.
    const bool adjoin = !Next(kApplication, "MapMode");
    if (create.adjoin && *create.adjoin != adjoin)
      throw RecordingError(CallName(next_ - 1, Last()) + ": the adjoin box changed in the middle of a CREATE; " +
                           "the tool reads it once for each new sector, and nothing changes it during a run");
    create.adjoin = adjoin;
    // The sector counts as built from here on, even if an adjoining call fails, since its rings
    // and the state of the box are known.
    create.built.push_back(std::move(built));
    if (adjoin) {
      // Each face of the new sector takes two calls, one to make it current and one to send the
      // key.
      const int32_t g = Int(Answered(made, "NSurfaces", 0));
      for (int32_t m = 0; m < g; ++m) {
        Answered(kApplication, "SetCurSF", 2);
        Answered(kApplication, "SendKey", 2);
      }
    }
    Answered(kApplication, "MapMode", 1);
    Answered(made, "Update", 0);
  }

  // Whether the CREATE's calls are those the tool makes along that axis.
  static bool Fits(const Create& create, size_t axis) {
    for (const SeenNormal& seen : create.normals) {
      const double c = Along(seen.normal, axis);
      // A CREATE that ended at a normal fits only an axis whose component is NaN, and one that
      // went on fits only an axis whose component is not.
      if (seen.endedHere != std::isnan(c)) return false;
      // The tool builds exactly where the component is not zero, and -0.0 counts as zero. A normal
      // (0, 0, 1) with a sector built from it fits Z alone; without one it fits X and Y.
      if (!seen.endedHere && seen.built != (c != 0.0)) return false;
    }
    for (const Built& built : create.built) {
      // The far ring must lie in one plane across the axis and repeat the near ring's other two
      // coordinates to the bit. Build fills both rings equally, so the index holds for either.
      for (size_t i = 0; i < built.farRing.size(); ++i) {
        const Vec3 &nearPoint = built.nearRing[i], &farPoint = built.farRing[i];
        if (!SameBits(Along(farPoint, axis), Along(built.farRing[0], axis))) return false;
        for (size_t other = 0; other < 3; ++other)
          if (other != axis && !SameBits(Along(farPoint, other), Along(nearPoint, other))) return false;
      }
    }
    return true;
  }

  // The shortest length text the tool reads as a length that puts every far plane where it was.
  static std::optional<std::string> LengthText(const Create& create, size_t axis) {
    // Both ends start at zero, so the extent always takes in the origin: points from 2 to 5 give
    // lo = 0 and hi = 5. A NaN fails both comparisons and changes neither.
    double lo = 0.0, hi = 0.0;
    for (const Vec3& p : create.polled) {
      const double c = Along(p, axis);
      if (c > hi) hi = c;
      if (c < lo) lo = c;
    }
    // One far plane: the end of the extent it was measured from, whether it lies above that end,
    // and where the recording shows it.
    struct Plane {
      double base;
      bool beyondHigh;
      double at;
    };
    // A negative normal puts the far plane above hi, any other below lo. With lo = 0, hi = 5 and
    // length 2, the planes lie at 7 and -2.
    std::vector<Plane> planes;
    for (const Built& built : create.built)
      if (!built.farRing.empty())
        planes.push_back(
            {Along(built.normal, axis) < 0 ? hi : lo, Along(built.normal, axis) < 0, Along(built.farRing[0], axis)});
    if (planes.empty()) return std::nullopt;
    // Whether a length puts each plane at its recorded bits. A sum that throws counts as a miss,
    // and the negated comparison turns away NaN along with zero and negative lengths.
    const auto puts = [&](double length) {
      if (!(length > 0.0)) return false;
      try {
        return std::all_of(planes.begin(), planes.end(), [&](const Plane& plane) {
          return SameBits(rtl::CheckedSum(plane.base, plane.beyondHigh ? length : -length), plane.at);
        });
      } catch (const rtl::Exception&) {
        return false;
      }
    };
    const Plane& first = planes[0];
    // The difference of the first far plane and its extent, and the doubles a few steps either side of it
    // (a positive double's neighbours are its bits' neighbours).
    const double difference = first.beyondHigh ? first.at - first.base : first.base - first.at;
    // Neighbours are tried because the sum was rounded when the plane was placed, so taking the
    // extent away again can miss the length by a few steps. For a tiny difference, stepping down
    // may leave the positive doubles; puts refuses those.
    std::vector<double> candidates = {difference};
    if (difference > 0.0 && std::isfinite(difference))
      for (int64_t step = 1; step <= 8; ++step)
        for (const int64_t way : {step, -step})
          candidates.push_back(std::bit_cast<double>(std::bit_cast<int64_t>(difference) + way));
    // Digits are the outer loop so that the shortest text wins over all candidates. For a plane
    // 2.5 beyond an extent of zero, one digit rounds to a whole number that misses, and two give
    // "2.5". Seventeen digits are enough to restore any double.
    for (int digits = 1; digits <= 17; ++digits) {
      for (const double candidate : candidates) {
        if (!puts(candidate)) continue;
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", digits, candidate);
        // The text is read back and tested itself, since rounding to few digits may have moved it
        // away from the candidate.
        const std::optional<double> typed = rtl::TextToFloat(text, ".");
        if (typed && puts(*typed)) return std::string(text);
      }
    }
    return std::nullopt;
  }

  // Infers the window's inputs by trying each axis against the CREATE's calls. What cannot be told
  // keeps its default value, with the reason beside it.
  WindowInputs InputsOf(const Create& create) const {
    WindowInputs inputs;
    std::string fitting;
    for (size_t axis = 0; axis < 3; ++axis)
      if (Fits(create, axis)) fitting += kAxes[axis];
    if (fitting.empty())
      throw RecordingError("the CREATE that begins at call " + std::to_string(create.firstCall) +
                           " fits no axis: the surfaces it built sectors from, and their far planes, are not those "
                           "of any one axis");
    // Z is preferred whenever it fits, otherwise the first letter that does: "XY" gives X and
    // "XYZ" gives Z. A CREATE that ended before any normal was read fits all three.
    inputs.axis = fitting.find('Z') != std::string::npos ? 'Z' : fitting[0];
    if (fitting.size() > 1)
      inputs.axisUntold = "the recording does not tell it: along " + fitting + " alike the tool makes the same calls";
    const char* noSector = "the CREATE built no sector, so nothing shows it: any makes the same calls";
    if (create.built.empty()) {
      inputs.lengthUntold = noSector;
      inputs.adjoinUntold = noSector;
      return inputs;
    }
    inputs.adjoin = *create.adjoin;
    const size_t axis = static_cast<size_t>(std::string_view(kAxes).find(inputs.axis));
    if (const std::optional<std::string> length = LengthText(create, axis)) {
      inputs.length = *length;
    } else {
      inputs.lengthUntold = "the far planes of the sectors it built fit no one length";
    }
    return inputs;
  }

  // Builds the level as it stood before the tool changed it, with each sector at the index the
  // editor used. It needs the facts of the whole recording, so it runs after the last CREATE has
  // been followed.
  Document BuildLevel(RecordedCase& result) const {
    int32_t count = 0;
    for (const auto& [index, facts] : facts_) count = std::max(count, index + 1);
    if (firstAdded_) count = std::max(count, *firstAdded_);
    Document document;
    simulator::Level& level = document.level;
    for (int32_t s = 0; s < count; ++s) {
      level.AddSector();
      const auto found = facts_.find(s);
      if (found == facts_.end()) {
        level.MarkUnread(s);
        continue;
      }
      const SectorFacts& facts = found->second;
      for (const Vec3& p : facts.vertices) level.AddVertex(s, p);
      // The CREATE ended before the surfaces were counted, so the sector keeps its vertices but is
      // marked unread.
      if (!facts.surfaceCount) {
        level.MarkUnread(s);
        ++result.sectorsVerticesAlone;
        continue;
      }
      ++result.sectorsRead;
      for (int32_t f = 0; f < facts.surfaceCount.value_or(0); ++f) {
        const SurfaceRef ref{s, level.AddSurface(s)};
        const auto surface = facts.surfaces.find(f);
        // Corners are known only for surfaces a sector was built from. Any other is still added,
        // which keeps the surface indices in step with the editor's, and is marked unread.
        if (surface == facts.surfaces.end() || !surface->second.corners) {
          level.MarkUnread(ref);
        } else {
          for (size_t p = 0; p < surface->second.corners->size(); ++p)
            level.InsertVertex(ref, static_cast<int32_t>(p), (*surface->second.corners)[p]);
        }
        // The normal is kept even for an unread surface, since GetNormal was answered whether or
        // not a sector was built.
        if (surface != facts.surfaces.end()) level.SetAnsweredNormal(ref, surface->second.normal);
      }
    }
    // Only the first CREATE shows the selection as it was at the start; later ones may differ.
    if (!creates_.empty()) {
      document.selection = creates_[0].selection;
      if (const std::optional<int32_t> current = creates_[0].current) {
        result.currentRead = true;
        // An index outside the level is not stored, though currentRead still says that it was
        // asked for.
        if (*current >= 0 && *current < count) {
          document.currentSector = *current;
          // The calls followed here do not tell the current surface, so it is the sector's first,
          // or -1 when it has none.
          document.currentSurface = level.GetSector(*current).surfaces.empty() ? -1 : 0;
        }
      }
    }
    // Answers can be consistent call by call and still make a level the file format refuses; the
    // caller then gets a RecordingError like any other.
    try {
      simulator::CheckDocument(document, "the level");
    } catch (const simulator::LevelFileError& e) {
      throw RecordingError("the editor's answers make a level that cannot be written: " + e.Message());
    }
    for (int32_t s = 0; s < count; ++s) level.UpdateSector(s);
    level.MarkUnedited();
    return document;
  }

  const std::vector<Call>& calls_;
  // Index from zero of the next call to take; right after Take it is also the number, from one, of
  // the call just taken.
  size_t next_ = 0;
  std::map<std::string, uint64_t> invokes_;
  std::vector<EditorFailure> failures_;
  // Shared by all CREATEs, so a later one can fill in what an earlier one did not reach.
  std::map<int32_t, SectorFacts> facts_;
  std::optional<int32_t> firstAdded_;
  std::vector<Create> creates_;
};

// The version as edsim's --version takes it; none for a value it cannot take.
std::optional<std::string> VersionArgument(const Value& v) {
  switch (v.kind) {
    case VT_R8: return "r8:" + ExactText(v.real);
    case VT_R4: return "r4:" + ExactText(v.single);
    case VT_DATE: return "date:" + ExactText(v.real);
    case VT_I2: return "i2:" + std::to_string(v.integer);
    case VT_I4: return "i4:" + std::to_string(v.integer);
    case VT_UI1: return "ui1:" + std::to_string(v.integer);
    // ValueText puts "cy " before the amount, and the three characters dropped are that prefix.
    case VT_CY: return "cy:" + ValueText(v).substr(3);  // "cy 0.85"
    case VT_BOOL:
      // A VARIANT_BOOL can hold other numbers than -1 and 0; they have no spelling here, so no
      // argument is made of them.
      if (v.integer != VARIANT_TRUE && v.integer != VARIANT_FALSE) return std::nullopt;
      return v.integer == VARIANT_TRUE ? "bool:true" : "bool:false";
    case VT_BSTR: return "str:" + v.text;
    case VT_NULL: return "null";
    case VT_EMPTY: return "empty";
    default: return std::nullopt;
  }
}

// Axis, length and adjoin are written even when they could not be told; "untold" then says which
// of them are only defaults, and is left out when there are none.
nlohmann::ordered_json InputsJson(const WindowInputs& inputs) {
  nlohmann::ordered_json json;
  json["axis"] = std::string(1, inputs.axis);
  json["length"] = inputs.length;
  json["adjoin"] = inputs.adjoin;
  nlohmann::ordered_json untold = nlohmann::ordered_json::object();
  if (!inputs.axisUntold.empty()) untold["axis"] = inputs.axisUntold;
  if (!inputs.lengthUntold.empty()) untold["length"] = inputs.lengthUntold;
  if (!inputs.adjoinUntold.empty()) untold["adjoin"] = inputs.adjoinUntold;
  if (!untold.empty()) json["untold"] = untold;
  return json;
}

}  // namespace

RecordedCase CaseOf(const Recording& recording) { return Follower(recording).Follow(); }

// Works on a copy and drops the editor's normal from each surface whose corners are known. An
// unread surface keeps it, as the level has no corners for it.
Document LevelToCompare(const Document& document) {
  Document compared = document;
  simulator::Level& level = compared.level;
  for (int32_t s = 0; s < level.SectorCount(); ++s) {
    const auto surfaces = static_cast<int32_t>(level.GetSector(s).surfaces.size());
    for (int32_t f = 0; f < surfaces; ++f)
      if (!level.GetSurface({s, f}).unread) level.SetAnsweredNormal({s, f}, std::nullopt);
  }
  return compared;
}

// A single CREATE puts its inputs at the top level of the JSON, several go into a "creates" array,
// and none gives the defaults with a reason for each. The edsim options follow as a flat list of
// arguments.
std::string InputsText(const RecordedCase& recordedCase) {
  nlohmann::ordered_json json;
  if (recordedCase.creates.size() == 1) {
    json = InputsJson(recordedCase.creates[0]);
  } else if (recordedCase.creates.empty()) {
    WindowInputs none;
    none.axisUntold = none.lengthUntold = none.adjoinUntold = "the recording holds no CREATE";
    json = InputsJson(none);
  } else {
    json["creates"] = nlohmann::ordered_json::array();
    for (const WindowInputs& inputs : recordedCase.creates) json["creates"].push_back(InputsJson(inputs));
  }
  std::vector<std::string> edsim;
  if (recordedCase.version) {
    if (const std::optional<std::string> version = VersionArgument(*recordedCase.version)) {
      edsim.push_back("--version");
      edsim.push_back(*version);
    }
  }
  for (const EditorFailure& failure : recordedCase.failures) {
    edsim.push_back("--fail");
    // Member, which of its Invokes failed, and the description, as in "AddSector:1:The level is
    // locked".
    edsim.push_back(failure.member + ":" + std::to_string(failure.nth) + ":" + failure.description);
  }
  if (!edsim.empty()) json["edsim"] = edsim;
  // The JSON goes on one line, and bytes that are not valid UTF-8 are replaced, where the default
  // handler would throw.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

namespace {

// The last two digits are looked at first because 11 to 13 take "th": 11th and 112th, but 21st and
// 101st.
std::string Ordinal(uint64_t n) {
  const uint64_t tens = n % 100, units = n % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th"
                       : units == 1             ? "st"
                       : units == 2             ? "nd"
                       : units == 3             ? "rd"
                                                : "th";
  return std::to_string(n) + suffix;
}

}  // namespace

std::string Description(const RecordedCase& recordedCase) {
  const simulator::Document& document = recordedCase.document;
  const int32_t sectors = document.level.SectorCount();
  const int32_t standIns = sectors - recordedCase.sectorsRead - recordedCase.sectorsVerticesAlone;
  std::string parts;
  // Kinds with a count of zero are left out, and the comma goes only between those that remain.
  for (const auto& [count, what] :
       {std::pair{recordedCase.sectorsRead, "read"},
        std::pair{recordedCase.sectorsVerticesAlone,
                  "with their vertices alone, as the CREATE ended before their surfaces (marked unread)"},
        std::pair{standIns, "never read, standing in for the editor's indices (marked unread)"}})
    if (count > 0) parts += (parts.empty() ? "" : ", ") + std::to_string(count) + " " + what;
  std::string text = "the level: " + std::to_string(sectors) + (sectors == 1 ? " sector" : " sectors") +
                     (parts.empty() ? "" : ": " + parts) + "; " + std::to_string(document.selection.size()) +
                     " selected; ";
  if (!recordedCase.currentRead) {
    text += "the current sector not read (the tool reads it only when nothing is selected)\n";
  } else {
    text += document.currentSector < 0 ? "no current sector\n"
                                       : "current sector " + std::to_string(document.currentSector) + "\n";
  }
  for (size_t i = 0; i < recordedCase.creates.size(); ++i) {
    const WindowInputs& inputs = recordedCase.creates[i];
    text += "CREATE " + std::to_string(i + 1) + ": along " + inputs.axis + ", length " + inputs.length + ", adjoin " +
            (inputs.adjoin ? "ticked" : "cleared") + "\n";
    for (const auto& [what, why] : {std::pair{"axis", &inputs.axisUntold}, std::pair{"length", &inputs.lengthUntold},
                                    std::pair{"adjoin box", &inputs.adjoinUntold}})
      if (!why->empty()) text += "  the " + std::string(what) + " could not be told: " + *why + "\n";
  }
  if (recordedCase.creates.empty()) text += "the recording holds no CREATE\n";
  for (const EditorFailure& failure : recordedCase.failures)
    text += "the editor failed call " + std::to_string(failure.call) + ", " + failure.member + " (its " +
            Ordinal(failure.nth) + "): " + failure.description + "\n";
  return text;
}

// The five characters cut off are ".json": "a.json" gives "a.inputs.json", while a name without
// that ending is kept whole, so "a.txt" gives "a.txt.inputs.json".
std::string InputsPathFor(const std::string& levelPath) {
  const std::string stem = levelPath.ends_with(".json") ? levelPath.substr(0, levelPath.size() - 5) : levelPath;
  return stem + ".inputs.json";
}

}  // namespace recorder
