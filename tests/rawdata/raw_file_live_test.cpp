// Live raw-file objects against a stand-in acquisition server: what the client sends, the same
// results as the file-backed object, the protocol's edge cases, and every fault of a server that
// misbehaves costing one failed call within the time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dataset_2d/host_support.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "fake_dae_server.hpp"
#include "fresh_load.hpp"
#include "rawdata/dae_client.hpp"
#include "rawdata/raw_summary.hpp"
#include "raw_file_support.hpp"
#include "standin_classes.hpp"

namespace vx {
namespace {

namespace syn = vx::synthetic;
using test::E;
using test::FakeDaeServer;
using test::FakeFault;
using test::FakeScript;
using test::Lines;
using test::printed;

// Time limit handed to the client in SetUp. The timing checks derive from it: 4 * kLimit plus one
// second allows a call 2.2 seconds, and the flood lasts 20 * kLimit, 6 seconds, so changing it
// moves both.
constexpr auto kLimit = std::chrono::milliseconds(300);
// The part after DAE: is the host. There is no port in it; the client takes that from its
// settings, where SetUp puts the one the system picked for the server.
constexpr const char* kHost = "DAE:127.0.0.1";
// The requests of an open: the packet and the six counts.
constexpr std::size_t kOpenRequests = 7;

/// What the client's reporters said, in order.
std::vector<std::string>& reports() {
  // The reporters are plain function pointers and cannot carry a fixture with them, so what they
  // collect lives in this static. It outlasts a test, which is why SetUp clears it.
  static std::vector<std::string> r;
  return r;
}
void capture_qrc(std::int32_t s, std::int32_t c, const char* text) {
  reports().push_back("QRC: " + std::to_string(s) + " " + std::to_string(c) + " " + text);
}
void capture_vemods(std::int32_t s, std::int32_t c, const char* text) {
  reports().push_back("VEMODS: " + std::to_string(s) + " " + std::to_string(c) + " " + text);
}

/// Version 2, compressed, two periods, enough spectra for lists of ten.
syn::SyntheticRaw model() {
  syn::SyntheticRaw m = *syn::named_variant("v2c");
  // Spectrum numbers run from 0 to nsp1, so the tests can ask for spectra up to 12; lists such as
  // 0 to 12 below depend on it.
  m.nsp1 = 12;
  return m;
}

// Fixture with a server of its own and a client pointed at it. The server starts with the
// fixture's members, before SetUp reads its port, and stops after TearDown has closed the client's
// connections. Its request log covers its whole life: a successful open takes seven entries, so
// the first request after one open has index kOpenRequests, and faults are scripted by that same
// index. live opens through the library directly, opened_object through the MATLAB operation.
class RawFileLive : public test::RawFileTest {
 protected:
  void SetUp() override {
    RawFileTest::SetUp();
    testing::define_standin_class<KRTraw_file>();
    testing::define_standin_class<KRTdataset_1d>();
    testing::define_standin_class<KRTdataset_2d>();
    saved_ = dae_client_settings();
    dae_client_settings() = DaeClientSettings{server_.port(), kLimit};
    reports().clear();
    qrc_set_reporter(capture_qrc);
    vemods_set_reporter(capture_vemods);
    standin::take_output();
  }
  void TearDown() override {
    // Closing comes first: connections a test left open would otherwise stay in the library's
    // table and be counted by the next test's KRFdae_open_count.
    KRFdae_close_all();
    dae_client_settings() = saved_;
    qrc_set_reporter(nullptr);
    vemods_set_reporter(nullptr);
    RawFileTest::TearDown();
  }

  /// A live object opened on the server, expected to succeed.
  KRTraw_file live() {
    // The object is returned by value and a copy holds the same key in daeh. Copies therefore name
    // one connection, and closing through one of them leaves the others with a key that names
    // nothing.
    KRTstatus status;
    KRTraw_file raw;
    KRFcreate_raw_file(kHost, raw, status);
    EXPECT_FALSE(failed(status)) << standin::take_output();
    EXPECT_TRUE(raw.found);
    return raw;
  }
  /// The requests the server saw from index `from` on.
  [[nodiscard]] std::vector<test::FakeMessage> requests_from(std::size_t from) const {
    std::vector<test::FakeMessage> all = server_.requests();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())));
    return all;
  }
  static mxArray* named(const std::string& name) {
    mxArray* o = standin::object("KRTraw_file");
    mxSetProperty(o, 0, "runid", standin::str(name));
    return o;
  }
  static mxArray* opened_object(const std::string& name) {
    auto r = test::call_op("KRTraw_file", "open", {named(name)});
    EXPECT_FALSE(r.failed) << standin::take_output();
    return r.outputs.at(0);
  }

  syn::SyntheticRaw model_ = model();
  syn::SyntheticRaw filled_ = syn::filled(model_);
  // Has to be declared after model_: members are initialized in declaration order, and the server
  // reads the model when it is built.
  FakeDaeServer server_{model_};
  DaeClientSettings saved_;
};

std::string payload_text(const test::FakeMessage& m) { return std::string(m.payload.begin(), m.payload.end()); }
std::vector<std::int32_t> payload_words(const test::FakeMessage& m) {
  // Whole words only; up to three left-over bytes are dropped. The bytes are copied as they are,
  // which gives the right numbers on a little-endian host, since that is the order on the wire.
  std::vector<std::int32_t> w(m.payload.size() / 4);
  std::memcpy(w.data(), m.payload.data(), w.size() * 4);
  return w;
}

TEST_F(RawFileLive, OpenSendsThePacketThenTheSixCounts) {
  auto r = test::call_op("KRTraw_file", "open", {named(kHost)});
  ASSERT_FALSE(r.failed) << standin::take_output();
  const auto i32 = [&](const char* f) { return *static_cast<const std::int32_t*>(mxGetData(mxGetProperty(r.outputs[0], 0, f))); };
  EXPECT_TRUE(mxIsLogicalScalarTrue(mxGetProperty(r.outputs[0], 0, "found")));
  EXPECT_EQ((std::vector<std::int32_t>{i32("ntc1"), i32("nsp1"), i32("ndet"), i32("nper"), i32("nmon"), i32("nuse")}),
            (std::vector<std::int32_t>{model_.ntc1, model_.nsp1, model_.ndet, model_.nper, model_.nmon, model_.nuse}));
  const auto* daeh = static_cast<const std::int32_t*>(mxGetData(mxGetProperty(r.outputs[0], 0, "daeh")));
  EXPECT_TRUE(daeh[0] != 0 || daeh[1] != 0);

  const std::vector<test::FakeMessage> seen = server_.requests();
  ASSERT_EQ(seen.size(), kOpenRequests);
  // The expected packet is zero except for three words and two texts: 120, its own length, at
  // offset 0, then 1 at offsets 4 and 8, qev at 24 and localhost at 56. The comparison covers the
  // 120 bytes, so the zeros between them count too.
  std::vector<unsigned char> packet(120, 0);
  for (auto [at, word] : {std::pair{0, 120}, {4, 1}, {8, 1}}) std::memcpy(&packet[static_cast<std::size_t>(at)], &word, 4);
  std::memcpy(&packet[24], "qev", 3);
  std::memcpy(&packet[56], "localhost", 9);
  EXPECT_EQ(seen[0].bytes, packet);
  const char* counts[] = {"NTC1", "NSP1", "NDET", "NPER", "NMON", "NUSE"};
  // Entry 0 is the packet, so count k is in entry k + 1. The fault test relies on this order when
  // it silences one count of an open.
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(seen[k + 1].command, "GETPARI32");
    EXPECT_EQ(seen[k + 1].type, test::kFakeChar);
    EXPECT_EQ(seen[k + 1].dims, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(payload_text(seen[k + 1]), counts[k]);
    EXPECT_EQ(seen[k + 1].bytes.size(), 88u + 4u);
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(RawFileLive, EveryOperationGivesWhatTheFileGives) {
  mxArray* file = opened_object(write("SYN12345.RAW", model_));
  mxArray* live = opened_object(kHost);
  const auto list = [](std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> v;
    for (std::int32_t s = first; s <= last; ++s) v.push_back(s);
    return standin::i32row(v);
  };
  struct Case {
    const char* op;
    // A function instead of a ready list, so the file call and the live call get separate arrays
    // and neither can see something the other left in them.
    std::function<std::vector<mxArray*>()> args;
  };
  const Case cases[] = {
      {"geti", [] { return std::vector<mxArray*>{standin::str("SPEC")}; }},
      {"getr", [] { return std::vector<mxArray*>{standin::str("TIM1")}; }},
      {"getc", [] { return std::vector<mxArray*>{standin::str("USER")}; }},
      {"get_generic", [] { return std::vector<mxArray*>{standin::str("GOOD_CHARGE")}; }},
      {"get_generic", [] { return std::vector<mxArray*>{standin::str("RID")}; }},
      {"get_generic", [] { return std::vector<mxArray*>{standin::str("TCHAN1")}; }},
      {"getspectrum",
       [&] { return std::vector<mxArray*>{list(1, 3), standin::i32row({2}), standin::object("KRTdataset_1d")}; }},
      {"getspectra",
       [&] { return std::vector<mxArray*>{list(1, 10), standin::i32row({1, 2}), standin::object("KRTdataset_2d")}; }},
      {"sumspec",
       [&] {
         return std::vector<mxArray*>{list(0, 12), standin::num(test::kNaN), standin::num(test::kNaN), standin::num(2),
                                      standin::object("KRTdataset_1d")};
       }},
  };
  for (const Case& c : cases) {
    std::vector<mxArray*> from_file{file}, from_live{live};
    for (mxArray* a : c.args()) from_file.push_back(a);
    for (mxArray* a : c.args()) from_live.push_back(a);
    auto a = test::call_op("KRTraw_file", c.op, from_file);
    auto b = test::call_op("KRTraw_file", c.op, from_live);
    ASSERT_FALSE(a.failed || b.failed) << c.op << ": " << standin::take_output();
    EXPECT_TRUE(standin::same(a.outputs[0], b.outputs[0])) << c.op;
  }
  // head is compared by what it prints, so leftovers from the operations above must go first.
  standin::take_output();
  ASSERT_FALSE(test::call_op("KRTraw_file", "head", {file}, 0).failed);
  const Lines from_file = printed();
  ASSERT_FALSE(test::call_op("KRTraw_file", "head", {live}, 0).failed);
  EXPECT_EQ(printed(), from_file);
  // Guards the comparison above, since two empty outputs would also be equal.
  EXPECT_EQ(from_file.size(), 3u);
  EXPECT_TRUE(reports().empty()) << reports().front();
}

TEST_F(RawFileLive, ARunOfConsecutiveSpectraIsOneRequest) {
  KRTraw_file raw = live();
  // 5, 6, 7 follow one another and so do 10, 11. The gap after 7 splits the list into two
  // requests, sent as first spectrum and number of spectra: {5, 3} and {10, 2}.
  const std::vector<std::int32_t> list{5, 6, 7, 10, 11};
  const auto rows = static_cast<Index>(model_.ntc1) + 1;
  // Preset to -1 so that a cell left unfilled does not pass for a count of zero.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(rows) * list.size(), -1);
  KRTstatus status;
  KRFget_data_i2(raw, list, Grid<std::int32_t, 2>(counts.data(), {rows, 5}), status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  const auto seen = requests_from(kOpenRequests);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].command, "GETDAT");
  EXPECT_EQ(payload_words(seen[0]), (std::vector<std::int32_t>{5, 3}));
  EXPECT_EQ(payload_words(seen[1]), (std::vector<std::int32_t>{10, 2}));
  // Spectrum list[j] starts at j * rows, so spectrum 10, at j = 3, starts at 3 * rows, directly
  // after spectrum 7 in spite of the gap in the numbers.
  for (std::size_t j = 0; j < list.size(); ++j)
    for (Index c = 0; c < rows; ++c)
      EXPECT_EQ(counts[j * static_cast<std::size_t>(rows) + static_cast<std::size_t>(c)],
                test::count_of(filled_, list[j], static_cast<std::int32_t>(c)));
}

TEST_F(RawFileLive, TextsAreSplitByTheReplysDimensions) {
  KRTraw_file raw = live();
  server_.set_item("ONE", {test::kFakeChar, {5}, {'a', 'b', 'c', 'd', 'e'}});
  // Two texts of four characters: each has a NUL in third place and a letter after it that must
  // not come through.
  server_.set_item("NULS", {test::kFakeChar, {4, 2}, {'a', 'b', 0, 'x', 'c', 'd', 0, 'y'}});
  KRTstatus status;
  std::array<FixedText<8>, 3> texts;
  KRFget_par_c1<8>(raw, "ONE", texts, status);
  EXPECT_EQ((std::vector<std::string>{texts[0].str(), texts[1].str(), texts[2].str()}),
            (std::vector<std::string>{"abcde", "", ""}));
  KRFget_par_c1<8>(raw, "NULS", texts, status);
  EXPECT_EQ((std::vector<std::string>{texts[0].str(), texts[1].str(), texts[2].str()}),
            (std::vector<std::string>{"ab", "cd", ""}));
  // One text: the reply's bytes, blank from the first NUL (the client's, or the server's).
  FixedText<12> one;
  KRFget_par_c0<12>(raw, "ONE", one, status);
  EXPECT_EQ(one.view(), "abcde       ");
  // Asked for as a single text, the two-dimensional reply is taken as one run of bytes and cut at
  // the first NUL. The cd of the second text is lost, leaving ab and ten blanks.
  KRFget_par_c0<12>(raw, "NULS", one, status);
  EXPECT_EQ(one.view(), "ab          ");
  std::array<FixedText<20>, 8> users;
  KRFget_par_c1<20>(raw, "USER", users, status);
  EXPECT_EQ(users[4].trimmed(), filled_.users[4]);
  EXPECT_FALSE(failed(status)) << standin::take_output();
}

TEST_F(RawFileLive, AnItemTheServerLacksKeepsItsPresetsWithoutAMessage) {
  KRTraw_file raw = live();
  std::array<float, 3> reals{};
  std::int32_t code = 0;
  KRTstatus status;
  // The last argument receives -1 when nothing was taken. Apart from the NaN presets it is the
  // caller's one sign of that, as status stays good and nothing is printed.
  KRFget_par_r1(raw, "NOPE", Vec<float>(reals), status, &code);
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(test::preset_nan(reals[0]) && test::preset_nan(reals[2]));
  // Another type than the one asked for: the values are not taken.
  std::array<float, 4> spec{};
  KRFget_par_r1(raw, "SPEC", Vec<float>(spec), status, &code);
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(test::preset_nan(spec[0]));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(printed().empty());
  EXPECT_TRUE(reports().empty());
}

TEST_F(RawFileLive, KeysThatNameNoConnectionAreRefused) {
  KRTraw_file raw = live();
  // Copied before the close, because closing resets the key in raw and the test needs the old one.
  KRTraw_file stale = raw;
  KRTstatus status;
  KRFclose_raw_file(raw, status);
  EXPECT_TRUE(server_.wait_closed_by_client(1));
  // The reopen rule leaves a live object alone, whatever its key.
  KRTstatus reopened;
  KRFreopen_raw_file(stale, reopened);
  EXPECT_FALSE(failed(reopened));
  EXPECT_EQ(stale.ntc1, model_.ntc1);
  KRTraw_file forged = stale;
  forged.daeh[1] ^= 1;
  KRTraw_file zero = stale;
  zero.daeh = {0, 0};
  for (KRTraw_file* r : {&stale, &forged, &zero}) {
    KRTstatus s;
    // Starts at 7 to show that a refused read sets the value to 0 rather than leaving it alone.
    std::int32_t ntc1 = 7;
    KRFget_par_i0(*r, "NTC1", ntc1, s);
    EXPECT_EQ(ntc1, 0);
    EXPECT_EQ(printed(), Lines{E("no open connection in KRTraw_file (KRFget_par_i0)")});
  }
  // The slot taken again: the old key's check word is still its own, but the slot's generation is
  // not its.
  KRTraw_file successor = live();
  // The slot number is in the low six bits of the first key word. If the new connection took
  // another slot, the old key would be refused for naming an empty slot, and the generation check
  // would go untested.
  ASSERT_EQ(successor.daeh[0] & 63, stale.daeh[0] & 63) << "the freed slot is taken again";
  KRTstatus s;
  std::int32_t ntc1 = 7;
  KRFget_par_i0(stale, "NTC1", ntc1, s);
  EXPECT_EQ(ntc1, 0);
  EXPECT_EQ(printed(), Lines{E("no open connection in KRTraw_file (KRFget_par_i0)")});
}

// Keys made from those of open connections: each names a connection that is open, so only its own
// check refuses it, and no request reaches the server.
TEST_F(RawFileLive, KeysForgedForOpenConnectionsAreRefused) {
  KRTraw_file first = live();
  KRTraw_file stale = first;
  KRTstatus status;
  KRFclose_raw_file(first, status);
  // The order matters: the first slot must be free again before reused opens, and second opens
  // while reused holds it, so the two have different slots.
  KRTraw_file reused = live();
  KRTraw_file second = live();
  ASSERT_EQ(reused.daeh[0] & 63, stale.daeh[0] & 63) << "the freed slot is taken again";
  KRTraw_file crossed_a = reused, crossed_b = second;
  crossed_a.daeh[1] = second.daeh[1];  // the slot and generation of one, the check word of the other
  crossed_b.daeh[1] = reused.daeh[1];
  // A slot used again: its slot and generation, the check word of the key it had before.
  KRTraw_file renewed = reused;
  renewed.daeh[1] = stale.daeh[1];
  const std::size_t sent = server_.requests().size();
  const std::pair<const char*, KRTraw_file*> forged[] = {
      {"crossed one way", &crossed_a}, {"crossed the other way", &crossed_b}, {"renewed", &renewed}};
  for (const auto& [what, r] : forged) {
    SCOPED_TRACE(what);
    KRTstatus s;
    std::int32_t ntc1 = 7;
    KRFget_par_i0(*r, "NTC1", ntc1, s);
    EXPECT_EQ(ntc1, 0);
    EXPECT_EQ(printed(), Lines{E("no open connection in KRTraw_file (KRFget_par_i0)")});
  }
  EXPECT_EQ(server_.requests().size(), sent);
  // The true keys still work, so refusing a forged key does no harm to the connection whose slot
  // it names.
  for (KRTraw_file* r : {&second, &reused}) {
    std::int32_t ntc1 = 7;
    KRFget_par_i0(*r, "NTC1", ntc1, status);
    EXPECT_EQ(ntc1, model_.ntc1);
  }
  EXPECT_FALSE(failed(status)) << standin::take_output();
}

// When the host lets the library go (a clear), every connection ends; an object kept over it names
// none, even once another connection has taken its slot.
TEST_F(RawFileLive, ConnectionsEndWhenTheLibraryIsLetGoAndAnObjectKeptOverItNamesNone) {
  mxArray* kept = opened_object(kHost);
  // Checked before the unload, because ending the connections there depends on the library having
  // registered its exit function.
  ASSERT_TRUE(standin::exit_function_registered());
  ASSERT_TRUE(standin::unload());
  EXPECT_TRUE(server_.wait_closed_by_client(1));
  EXPECT_EQ(KRFdae_open_count(), 0u);
  mxArray* other = opened_object(kHost);
  auto r = test::call_op("KRTraw_file", "geti", {kept, standin::str("NTC1")});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(printed(), Lines{E("no open connection in KRTraw_file (KRFget_par_i1)")});
  r = test::call_op("KRTraw_file", "geti", {other, standin::str("NTC1")});
  EXPECT_FALSE(r.failed) << standin::take_output();
}

// A key outlives the table that gave it: MATLAB keeps a copy over a clear, and a host that unloads
// the library starts the table afresh when it loads it again. There the copy names no connection,
// not even the one that took its slot.
TEST_F(RawFileLive, AKeyOfAnEarlierLoadNamesNoConnectionOfAFreshOne) {
  // Runs in a fresh load of the library, once to make a key and once to try it. The key travels
  // between the two as text, two numbers with a blank between; an empty text asks for a new key.
  const auto step = [&](const std::string& kept) {
    // Opened in both runs. In the second it takes the slot that the old key names, which is the
    // case where that key could be mistaken for a current one.
    const KRTraw_file raw = live();
    if (kept.empty()) return std::to_string(raw.daeh[0]) + " " + std::to_string(raw.daeh[1]);
    DaeKey key{};
    std::istringstream(kept) >> key[0] >> key[1];
    return std::string(KRFdae_connected(key) ? "named" : "nothing");
  };
  const std::optional<std::string> first = test::in_fresh_load("", step);
  ASSERT_TRUE(first);
  // An empty optional also differs from this text, so a second load that failed does not pass.
  EXPECT_EQ(test::in_fresh_load(*first, step), "nothing") << "the key " << *first;
}

TEST_F(RawFileLive, ClosingAnArrayClosesItsConnections) {
  // The middle object reads a file and uses no connection, so three objects account for two open
  // connections. The close still has to reset it like the others.
  std::array<KRTraw_file, 3> raws{live(), opened(write("SYN12345.RAW", model_)), live()};
  EXPECT_EQ(KRFdae_open_count(), 2u);
  KRTstatus status;
  KRFclose_array_raw_file(raws, status);
  EXPECT_TRUE(server_.wait_closed_by_client(2));
  EXPECT_EQ(KRFdae_open_count(), 0u);
  for (const KRTraw_file& r : raws) {
    EXPECT_EQ(r.runid.trimmed(), "");
    EXPECT_FALSE(r.found);
    EXPECT_EQ((std::array{r.ntc1, r.nsp1, r.ndet, r.nper, r.nmon, r.nuse, r.daeh[0], r.daeh[1]}),
              (std::array<std::int32_t, 8>{}));
  }
}


// ---------------------------------------------------------------------------------------------
// The protocol's edge cases

TEST_F(RawFileLive, TheOpenAnswerMustBeNamedExactlyOK) {
  struct Case {
    FakeScript script;
    bool opens;
  };
  // OKX must be refused although it begins with OK, so the name is compared whole. Data after a
  // correct name does not spoil the open.
  for (const Case& c : {Case{{FakeFault::open_data, 100}, true}, Case{{FakeFault::reply_name, 0, 0, "OKX"}, false},
                        Case{{FakeFault::reply_name, 0, 0, "OK"}, true}}) {
    // The size of the log is the index of the next request, which here is the open packet of this
    // round.
    server_.script(server_.requests().size(), c.script);
    const int closed = server_.connections_closed_by_client();
    KRTstatus status;
    KRTraw_file raw;
    KRFcreate_raw_file(kHost, raw, status);
    EXPECT_EQ(raw.found, c.opens) << c.script.text;
    if (c.opens) {
      EXPECT_EQ(raw.ntc1, model_.ntc1);
      EXPECT_TRUE(reports().empty());
    } else {
      EXPECT_EQ(printed(), Lines{E("unable to open raw file DAE:127.0.0.1")});
      EXPECT_EQ(reports(), (std::vector<std::string>{"QRC: 0 0 error opening file"}));
      // A refused open must not leave its connection behind: the client closes it, one more than
      // before, and the key stays at zero.
      EXPECT_TRUE(server_.wait_closed_by_client(closed + 1));
      EXPECT_EQ(raw.daeh, (DaeKey{0, 0}));
    }
    reports().clear();
  }
}

TEST_F(RawFileLive, RepliesWithoutPayloadFailGetdatLoudlyAndGetparSilently) {
  KRTraw_file raw = live();
  // Index 7 is the first request after the open and index 8 the second: the item, then the counts.
  server_.script(kOpenRequests, {FakeFault::no_payload});
  server_.script(kOpenRequests + 1, {FakeFault::no_payload});
  KRTstatus status;
  std::array<std::int32_t, 4> spec{};
  std::int32_t code = 0;
  KRFget_par_i1(raw, "SPEC", Vec<std::int32_t>(spec), status, &code);
  EXPECT_EQ(code, -1);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(reports().empty());
  std::vector<std::int32_t> counts(static_cast<std::size_t>(model_.ntc1) + 1, 9);
  // For counts an empty reply is an error, and the preset 9s turn into zeros, so old values cannot
  // be taken for data.
  KRFget_data_i1(raw, 1, Vec<std::int32_t>(counts), status);
  EXPECT_EQ(printed(), Lines{E("KRTraw_file failure, error reading DAE data (KRFget_data_i1)")});
  EXPECT_EQ(reports(), (std::vector<std::string>{"QRC: 0 0 invalid return type command (getdat)"}));
  EXPECT_EQ(counts, std::vector<std::int32_t>(counts.size(), 0));
}

TEST_F(RawFileLive, AScalarAnsweredWithTwoValuesIsTooLargeAndDropped) {
  KRTraw_file raw = live();
  // Two Int32 values are 8 bytes where the caller has room for 4, which is the 4 < 8 in the
  // message.
  server_.script(kOpenRequests, {FakeFault::two_values});
  KRTstatus status;
  std::int32_t ntc1 = 0;
  KRFget_par_i0(raw, "NTC1", ntc1, status);
  EXPECT_EQ(printed(), Lines{E("KRTraw_file failure, error reading DAE data (KRFget_par_i0)")});
  EXPECT_EQ(reports(), (std::vector<std::string>{"VEMODS: 0 0 data array too small 4 < 8\n",
                                                 "QRC: 0 0 error receiving command NTC1 (getpar)"}));
  // The rest of the reply was read, so the next request gets its own.
  KRTstatus next;
  KRFget_par_i0(raw, "NDET", ntc1, next);
  EXPECT_FALSE(failed(next));
  EXPECT_EQ(ntc1, model_.ndet);
}

TEST_F(RawFileLive, AShortReplyIsFollowedByANulAndAnExactOneIsNot) {
  KRTraw_file raw = live();
  // Ten places for a reply of eight characters: the ninth becomes NUL and the tenth keeps its x,
  // so nothing is written beyond the NUL. With exactly eight places, below, there is no terminator
  // and the caller must go by the length.
  std::string room(10, 'x');
  std::int32_t error = 1;
  EXPECT_EQ(KRFdae_get_par_char(raw.daeh, "NAME", room, error), DaeResult::ok);
  EXPECT_EQ(error, 0);
  const std::string name = (filled_.inst_name + std::string(8, ' ')).substr(0, 8);
  EXPECT_EQ(room, name + std::string(1, '\0') + "x");
  std::string exact(8, 'x');
  EXPECT_EQ(KRFdae_get_par_char(raw.daeh, "NAME", exact, error), DaeResult::ok);
  EXPECT_EQ(exact, name);
}

TEST_F(RawFileLive, NamesAreCutToTheirRoom) {
  KRTraw_file raw = live();
  // An item name of 300 characters goes out as its first 255.
  std::int32_t value = 0, error = 0;
  EXPECT_EQ(KRFdae_get_par_int(raw.daeh, std::string(300, 'N'), value, error), DaeResult::absent);
  const auto seen = requests_from(kOpenRequests);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(payload_text(seen[0]), std::string(255, 'N'));
  EXPECT_EQ(seen[0].dims, (std::vector<std::int32_t>{255}));
  // The host is characters 5 to 84 of the run identifier, trailing blanks removed.
  KRTstatus status;
  KRTraw_file padded;
  padded.runid = std::string(kHost) + std::string(71, ' ') + "beyond the host";
  KRFopen_raw_file(padded, status);
  EXPECT_TRUE(padded.found) << standin::take_output();
  // A command name of 32 characters goes without NUL and comes back whole.
  DaeSocket socket = vemods_dial("127.0.0.1", 0);
  ASSERT_TRUE(socket.is_open());
  const std::string command(32, 'C');
  // Without payload the call returns the 88 bytes of the header; with one it returns the payload's
  // size, 4 for the item name in the next test.
  EXPECT_EQ(vemods_put_message(socket, command, {}, kDaeInt32, std::array<std::int32_t, 1>{0}, 1), 88);
  std::string reply;
  std::int32_t type = kDaeInt32, ndims = 0;
  std::array<std::int32_t, kDaeMaxDims> dims{};
  EXPECT_EQ(vemods_get_message(socket, reply, DaePayload{}, type, dims, ndims), 88);
  EXPECT_EQ(reply, command);
  const auto last = server_.requests().back();
  EXPECT_EQ(last.command, command);
  // The name field starts at byte 56, after three words and eleven dimensions, 14 * 4. Its 32
  // characters reach the end of the header at 88, which leaves no room for a NUL.
  EXPECT_EQ(std::string(last.bytes.begin() + 56, last.bytes.begin() + 88), command);
}

TEST_F(RawFileLive, TheAllocatingReceiveTakesTheWholeReply) {
  DaeSocket socket = vemods_dial("127.0.0.1", 0);
  ASSERT_TRUE(socket.is_open());
  const std::string item = "USER";
  EXPECT_EQ(vemods_put_message(socket, "GETPARC08", std::as_bytes(std::span(item)), kDaeChar,
                               std::array<std::int32_t, 1>{4}, 1),
            4);
  std::string command;
  std::vector<std::byte> data;
  std::int32_t type = 0, ndims = 0;
  std::array<std::int32_t, kDaeMaxDims> dims{};
  ASSERT_EQ(vemods_get_message_alloc(socket, &command, &data, &type, dims, &ndims), 160);
  EXPECT_EQ((std::vector<std::int32_t>{type, ndims, dims[0], dims[1]}), (std::vector<std::int32_t>{kDaeChar, 2, 20, 8}));
  // The payload is eight texts of 20 characters, 160 bytes. The buffer is one byte longer and ends
  // in a zero, which the return value does not count.
  ASSERT_EQ(data.size(), 161u);
  EXPECT_EQ(data[160], std::byte{0});
  const std::string first(reinterpret_cast<const char*>(data.data()), 20);
  EXPECT_EQ(trim_right(first), filled_.users[0]);
  EXPECT_EQ(vemods_get_message_alloc(socket, nullptr, &data, &type, dims, &ndims), -1);
}

TEST_F(RawFileLive, BytesThatArriveUnaskedAreDropped) {
  KRTraw_file raw = live();
  // 64 filler bytes follow the first reply. Taken for the start of the next one they would make a
  // meaningless header, so NMON comes back right only if they are dropped first.
  server_.script(kOpenRequests, {FakeFault::unasked, 64});
  KRTstatus status;
  std::int32_t v = 0;
  KRFget_par_i0(raw, "NDET", v, status);
  EXPECT_EQ(v, model_.ndet);
  // The stray bytes are waiting by the time of the next request.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  KRFget_par_i0(raw, "NMON", v, status);
  EXPECT_EQ(v, model_.nmon);
  EXPECT_FALSE(failed(status)) << standin::take_output();
}

// Stray input that never stops coming: it is dropped before a request for no longer than the time
// limit, the request then failing with the connection given up, rather than waiting for the sender
// to pause.
TEST_F(RawFileLive, InputThatNeverStopsIsDroppedForNoLongerThanTheTimeLimit) {
  // 6 seconds of input against an allowance of 2.2, so a client that waited for the flood to end
  // would miss the bound. flood is declared before socket and so outlives it: the near end closes
  // first, which lets the senders stop.
  test::FakeFlood flood(20 * kLimit);
  DaeSocket socket(flood.take_near_end());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the input is waiting
  const std::string item = "NTC1";
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t sent = vemods_put_message(socket, "GETPARI32", std::as_bytes(std::span(item)), kDaeChar,
                                               std::array<std::int32_t, 1>{4}, 1);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 4 * kLimit + std::chrono::seconds(1));
  // A pause of the senders (on a busy machine) ends the drop early and lets the request go.
  if (sent < 0) {
    EXPECT_FALSE(socket.is_open());
  }
}

TEST_F(RawFileLive, TheDefaultReportersWriteOneLineOnStandardOutput) {
  qrc_set_reporter(nullptr);
  vemods_set_reporter(nullptr);
  ::testing::internal::CaptureStdout();
  qrc_report(0, 0, "error sending command %s (getpar)", "TIM1");
  // This text ends in its own newline and the reporter adds another, hence the empty line in the
  // expected output.
  vemods_report(0, 0, "data array too small %d < %d\n", 4, 8);
  // Longer than the reporter's room: 1023 of the 2000 characters come out, still followed by the
  // newline.
  vemods_report(0, 0, "%s", std::string(2000, 'z').c_str());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "QRC: 0 0 error sending command TIM1 (getpar)\nVEMODS: 0 0 data array too small 4 < 8\n\n"
                 "VEMODS: 0 0 " + std::string(1023, 'z') + "\n");
}

TEST_F(RawFileLive, AFullTableIsAClearError) {
  std::vector<KRTraw_file> raws;
  // Takes every slot, 32 by the message expected below, so this works only if earlier tests left
  // none occupied.
  for (std::size_t k = 0; k < kDaeMaxConnections; ++k) raws.push_back(live());
  KRTstatus status;
  KRTraw_file one_more;
  KRFcreate_raw_file(kHost, one_more, status);
  EXPECT_EQ(printed(), (Lines{E("no room for another connection to an acquisition server: 32 are open (KRFopen_raw_file)"),
                              E("unable to open raw file DAE:127.0.0.1")}));
  KRFclose_array_raw_file(raws, status);
  EXPECT_EQ(KRFdae_open_count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Faults of the server

TEST_F(RawFileLive, EveryFaultIsOneFailedCallWithinTheTimeLimit) {
  enum class Call { open, item, counts };
  struct Case {
    const char* what;
    Call call;
    std::size_t request;  // from the first after the open (the open's own from 0)
    FakeScript script;
    const Lines* messages;
  };
  const Lines at_open{E("unable to open raw file DAE:127.0.0.1")};
  const Lines item{E("KRTraw_file failure, error reading DAE data (KRFget_par_i1)")};
  const Lines counts{E("KRTraw_file failure, error reading DAE data (KRFget_data_i2)")};
  // When a count fails during the open, the read reports first and the open after it, so this case
  // has two lines where a failed packet exchange has one.
  const Lines count_at_open{E("KRTraw_file failure, error reading DAE data (KRFopen_raw_file)"),
                            E("unable to open raw file DAE:127.0.0.1")};
  // The numbers place the faults. Request 3 of an open is NDET. 40 bytes end inside the 88-byte
  // header, 88 right after it and 92 after the first count. 12 dimensions are one more than the
  // header holds, and 2 bytes fewer leave half an Int32. The trickled open answer of 88 bytes goes
  // in 22 pieces with 21 gaps of 60 ms, about 1.26 seconds.
  const Case cases[] = {
      {"silence at open", Call::open, 0, {FakeFault::silence}, &at_open},
      {"close after the open packet", Call::open, 0, {FakeFault::close_after, 0}, &at_open},
      {"silence on a count of the open", Call::open, 3, {FakeFault::silence}, &count_at_open},
      {"silence mid-reply", Call::item, 0, {FakeFault::stall_after, 40}, &item},
      {"close after the header", Call::item, 0, {FakeFault::close_after, 88}, &item},
      {"close mid-payload", Call::counts, 0, {FakeFault::close_after, 92}, &counts},
      {"payload short of its header", Call::counts, 0, {FakeFault::short_payload, 4}, &counts},
      {"2 GB length", Call::item, 0, {FakeFault::huge_length}, &item},
      {"12 dimensions", Call::item, 0, {FakeFault::dims_count, 0, 12}, &item},
      {"reply larger than asked", Call::item, 0, {FakeFault::long_payload, 4}, &item},
      {"counts one short", Call::counts, 0, {FakeFault::fewer_values, 4}, &counts},
      {"part of a value", Call::item, 0, {FakeFault::fewer_values, 2}, &item},
      {"counts of another type", Call::counts, 0, {FakeFault::wrong_type, 0, kDaeReal32}, &counts},
      // Four bytes every 60 ms: each piece well within the limit, the whole answer far beyond it.
      {"open answer trickled", Call::open, 0, {FakeFault::trickle, 4, 60}, &at_open},
      {"counts trickled", Call::counts, 0, {FakeFault::trickle, 4, 60}, &counts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KRTraw_file raw;
    // Taken before live opens its connection. In the item and count cases the seven requests of
    // that open come on top of base; in the open cases the request number counts from the packet
    // itself.
    const std::size_t base = server_.requests().size();
    if (c.call != Call::open) raw = live();
    server_.script(c.call == Call::open ? base + c.request : base + kOpenRequests + c.request, c.script);
    const auto start = std::chrono::steady_clock::now();
    KRTstatus status;
    std::vector<std::int32_t> values(static_cast<std::size_t>(model_.ndet) * (model_.ntc1 + 1), 5);
    switch (c.call) {
      case Call::open: KRFcreate_raw_file(kHost, raw, status); break;
      case Call::item: KRFget_par_i1(raw, "SPEC", Vec<std::int32_t>(values.data(), model_.ndet), status); break;
      case Call::counts:
        // Spectra 1 and 2 are consecutive and go as one request, so a fault on request 0 hits the
        // whole read.
        KRFget_data_i2(raw, std::vector<std::int32_t>{1, 2}, Grid<std::int32_t, 2>(values.data(), {model_.ntc1 + 1, 2}),
                       status);
        break;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 4 * kLimit + std::chrono::seconds(1));
    EXPECT_EQ(printed(), *c.messages);
    if (c.call == Call::counts) {
      // The preset 5 must be gone: a failed read of counts leaves zeros, not what the caller had
      // there.
      EXPECT_EQ(values[0], 0);
    }
    // A healthy connection serves the next request.
    KRTraw_file next = live();
    KRTstatus s;
    std::array<std::int32_t, 4> spec{};
    KRFget_par_i1(next, "SPEC", Vec<std::int32_t>(spec), s);
    EXPECT_FALSE(failed(s)) << standin::take_output();
    EXPECT_EQ(std::vector<std::int32_t>(spec.begin(), spec.end()), filled_.spec);
    // After a failed open raw holds no connection, otherwise it may still have one. Closing both
    // here keeps the table from filling up over the cases.
    std::array both{raw, next};
    KRFclose_array_raw_file(both, s);
    reports().clear();
  }
}

// A server that trickles a valid reply holds the call no longer than the time limit, however short
// the gaps between its pieces.
TEST_F(RawFileLive, ATrickledReplyEndsAtTheTimeLimit) {
  KRTraw_file raw = live();
  constexpr std::size_t kPiece = 4;
  constexpr auto kGap = std::chrono::milliseconds(60);
  // With four values in SPEC the reply is 88 + 16 = 104 bytes, 26 pieces with 25 gaps of 60 ms:
  // 1.5 seconds in full against a limit of 0.3.
  const std::size_t reply_bytes = 88 + 4 * filled_.spec.size();
  const auto whole_reply = kGap * static_cast<int>(reply_bytes / kPiece - 1);
  ASSERT_GT(whole_reply, 3 * kLimit) << "the reply must take far longer than the limit";
  server_.script(server_.requests().size(), {FakeFault::trickle, kPiece, static_cast<std::int32_t>(kGap.count())});
  std::vector<std::int32_t> spec(filled_.spec.size(), 5);
  KRTstatus status;
  const auto start = std::chrono::steady_clock::now();
  KRFget_par_i1(raw, "SPEC", Vec<std::int32_t>(spec), status);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(failed(status));
  EXPECT_EQ(printed(), Lines{E("KRTraw_file failure, error reading DAE data (KRFget_par_i1)")});
  // The bound is the duration of the whole reply, tighter than the 2.2 seconds used elsewhere, so
  // a client that started its limit afresh with each piece would fail here.
  EXPECT_LT(took, whole_reply) << "the call did not wait for the whole reply";
  KRFclose_raw_file(raw, status);
}

}  // namespace
}  // namespace vx
