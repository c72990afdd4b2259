// Hostile peers against a real host over UDP loopback, in real time. The
// host is the shared-game driver (tests/game/flow/driver) in a process of
// its own, so that its memory and its log are its alone; the attackers and
// the real clients are sockets and sessions of this program. The attackers
// are hand-built peers (tests/support/hostilepeer.h): they acknowledge what
// honest peers acknowledge, or nothing, as each attack says. Every attack
// reports the host's peak resident memory (rss_peak_MiB), its log lines a
// second while it runs (log_lines_per_s), and how long a real client that
// opens during it takes to be seated (seat_ms: the game's lobby welcome
// reached it; -1 when it never was). One benchmark each (run by hand;
// every run starts its own host):
//   salt guessing   - 100,000 guesses at a member's salt (Arg 1: the right
//                     salt among them): guesses until its identity is taken;
//   silent member   - a member falls silent; a stranger with its name and
//                     GUID joins with salts of its own and answers whatever
//                     an honest client answers; then the member comes back;
//   join floods     - Arg 0: 40 sockets repeat joins they never complete;
//                     1: 28,000 joins a second with fresh identities; 2: three
//                     sockets re-join every second acknowledging the welcome
//                     in their headers, never a keep-alive; 3: a fresh port of
//                     another machine (127.0.0.2) every 10 ms joins and
//                     acknowledges its welcome once; 4: the same from the real
//                     client's own machine;
//   deaf members    - N members take seats, then acknowledge nothing while
//                     asking for help every millisecond: resident memory at
//                     the start, at the peak and after they were dropped, and
//                     when they were dropped;
//   help and chat   - a member asks for help 830 times a second (Arg 0) or
//                     chats 3,900 lines a second (Arg 1);
//   early messages  - N members send messages ahead of a gap on channels 1,
//                     FFFB and FFFE: resident memory at the start, the peak
//                     and after the members left;
//   refusal floods  - a member, or unknown addresses, send 25,000 refused
//                     datagrams a second;
//   repeated join   - in a whole game of two (the client a driver too,
//                     joined through a relay), the client's own join sent
//                     again from its address mid-game: game_goes_on;
//   undecodable broadcast - the same game, the host's last play of the first
//                     hand altered on its way so that it does not decode
//                     (Arg 0 card 999, 1 seat 9, 2 action 99): game_goes_on;
//   lobby floods    - a seated member sends ready (Arg 0) or seat requests
//                     (Arg 1) every millisecond: what a real client is sent;
//   silent members  - N members in a party of M fall silent; a real client
//                     opens while their places wait through the party's
//                     grace: when the host gave their seats up, and whether
//                     the client is seated and the game stays shared.
//
// Sections, in order: host, clients and hostile sockets; pacing and
// figures; then one section for each benchmark above (the repeated join
// and the undecodable broadcast after the relayed game they share).
#include "childprocess.h"
#include "hostilepeer.h"
#include "mgrMultiplayer.h"
#include "mpLobby.h"
#include "qz7falcon.h"
#include "qz7netadmin.h"
#include "qz7netparty.h"
#include "qz7netudp.h"
#include "osClock.h"
#include "osSocket.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using nettest::THostilePeer;

uint32_t Now() { return plat::os::TickMilliseconds(); }

// ---------------------------------------------------------------- host, clients and hostile sockets
void Nap() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

// The driver as a host: started, its port read, its memory and log watched,
// and ended.
class THost {
public:
    // `extra` arguments of the driver come last (and so count over the
    // defaults).
    explicit THost(int32_t party = 0, const std::vector<std::string>& extra = {})
        : dir_(TempDir()), log_(dir_ + "/host.log"), driver_(Args(party, extra))
    {
        const std::string line = driver_.Line();
        if (line.rfind("PORT ", 0) == 0) port_ = uint16_t(std::stoi(line.substr(5)));
    }
    ~THost()
    {
        driver_.Kill();
        // VQ_HOSTILE_KEEP_LOG keeps the host's log to read what it wrote.
        if (std::getenv("VQ_HOSTILE_KEEP_LOG")) {
            std::fprintf(stderr, "host log: %s\n", log_.c_str());
            return;
        }
        std::error_code ignored;
        if (dir_.rfind("/tmp/vq_hostile", 0) == 0) std::filesystem::remove_all(dir_, ignored);
    }
    uint16_t Port() const { return port_; }
    const std::string& Dir() const { return dir_; }
    bool Running() { return driver_.Running(); }
    int Wait() { return driver_.Wait(); }
    // Resident and peak resident memory in MiB.
    double Rss() const { return Status("VmRSS:"); }
    double Peak() const { return Status("VmHWM:"); }
    int64_t LogLines() const
    {
        std::ifstream in(log_);
        int64_t n = 0;
        for (std::string l; std::getline(in, l);) ++n;
        return n;
    }
    bool Logged(const std::string& text) const
    {
        std::ifstream in(log_);
        for (std::string l; std::getline(in, l);)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

private:
    // The drivers started from now on (the host, a client driver) keep
    // their per-user files there, not in the user's own folder.
    static std::string TempDir()
    {
        char dir[] = "/tmp/vq_hostileXXXXXX";
        if (!::mkdtemp(dir)) return "";
        ::setenv("VANTOREL_DATA_HOME", (std::string(dir) + "/").c_str(), 1);
        return dir;
    }
    std::vector<std::string> Args(int32_t party, const std::vector<std::string>& extra) const
    {
        std::vector<std::string> args{VQ_MPDRIVER, "--host", "--people", "4", "--name", "Host", "--out",
                                      dir_ + "/host.txt", "--log", log_, "--timeout", "3600000"};
        if (party > 0) args.insert(args.end(), {"--party", std::to_string(party)});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    double Status(const char* key) const
    {
        std::ifstream in("/proc/" + std::to_string(driver_.Pid()) + "/status");
        for (std::string l; std::getline(in, l);)
            if (l.rfind(key, 0) == 0) return double(std::stol(l.substr(std::strlen(key)))) / 1024.0;
        return 0;
    }
    std::string dir_, log_;
    vqtest::TChildProcess driver_;
    uint16_t port_ = 0;
};

// A real client: a session with its party over its own UDP socket; seated
// once the game's lobby welcome comes on its game channel.
struct TClient {
    explicit TClient(const std::string& name, uint16_t port)
        : session(kMultiplayerSessionId, std::make_unique<TQZUdpNetworkThread>(name))
    {
        session.GetPartyService();
        session.SetIdentity(MakeIdentity(name));
        session.SetPort(port);
    }
    void Open()
    {
        (void)session.Open("127.0.0.1");  // the bench waits for the join it measures
        TQZLock hold(session.Lock());
        TQZPeer* peer = session.Peers().First().get();
        auto* game = peer->AddChannel(std::make_shared<TQZChannelReliable>(peer, true, CHANNEL_GAME));
        game->SetReceiveCallback(&TClient::OnGame, this);
    }
    static void OnGame(void* user, TQZChannel*, const TQZByteArray& m)
    {
        auto* self = static_cast<TClient*>(user);
        self->gameBytes += int64_t(m.size());
        if (m.size() >= 4 && m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] == 0) self->seated = true;
    }
    bool Joined() { return session.State() == FS_CLIENT_CONNECTED && session.GetPartyService()->LocalPartyId() != 0; }
    TQZConnection& Link() { return session.Peers().First()->Connection(); }
    TQZFalcon session;
    bool seated = false;
    int64_t gameBytes = 0;  // game messages received
};

void Send(plat::os::UdpSocket& s, uint16_t port, const TQZByteArray& d)
{
    // Setup the unit tests prove; not checked again in a benchmark.
    (void)s.SendTo("127.0.0.1", port, d.data(), d.size());
}

// A UDP socket bound to one loopback address (127.0.0.2 stands for another
// machine than the host's and the real clients' 127.0.0.1), any port.
class TBoundSocket {
public:
    explicit TBoundSocket(const char* address)
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &a.sin_addr);
        (void)::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));  // loopback: the unit tests prove the rest
    }
    ~TBoundSocket() { ::close(fd_); }
    TBoundSocket(const TBoundSocket&) = delete;
    TBoundSocket& operator=(const TBoundSocket&) = delete;
    void SendTo(uint16_t port, const TQZByteArray& d)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        (void)::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    bool Receive(TQZByteArray& d)
    {
        uint16_t from = 0;
        return ReceiveFrom(d, from);
    }
    // Also the port it came from.
    bool ReceiveFrom(TQZByteArray& d, uint16_t& port)
    {
        d.resize(2048);
        sockaddr_in a{};
        socklen_t length = sizeof(a);
        const ssize_t n = ::recvfrom(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&a), &length);
        if (n < 0) return false;
        d.resize(size_t(n));
        port = ntohs(a.sin_port);
        return true;
    }
    uint16_t Port() const
    {
        sockaddr_in a{};
        socklen_t length = sizeof(a);
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) return 0;
        return ntohs(a.sin_port);
    }

private:
    int fd_ = -1;
};

// A hostile peer on a socket of its own.
struct TUdpHostile {
    TUdpHostile(uint16_t hostPort, const TQZIdentity& identity, int32_t salt, const char* address = "127.0.0.1")
        : socket(address), peer(identity, salt, [this, hostPort](const TQZByteArray& d) { socket.SendTo(hostPort, d); })
    {
    }
    void Listen()
    {
        TQZByteArray d;
        while (socket.Receive(d)) peer.Hear(d);
    }
    TBoundSocket socket;
    THostilePeer peer;
};

// A hostile peer that joins as an honest client does and keeps its link
// alive until told otherwise; seated once the lobby welcome came.
struct TMember {
    TMember(uint16_t hostPort, const std::string& name) : h(hostPort, MakeIdentity(name), int32_t(Now())) {}
    void Start() { h.peer.Join(); }
    // Keep-alives every 200 ms (while it speaks), listening always.
    void Step()
    {
        h.Listen();
        if (speaks && Now() - lastKeepAlive >= 200) {
            h.peer.KeepAlive();
            lastKeepAlive = Now();
        }
    }
    TUdpHostile h;
    bool speaks = true;
    uint32_t lastKeepAlive = 0;
};

std::vector<std::unique_ptr<plat::os::UdpSocket>> Sockets(int n)
{
    std::vector<std::unique_ptr<plat::os::UdpSocket>> s;
    for (int i = 0; i < n; ++i) {
        s.push_back(std::make_unique<plat::os::UdpSocket>());
        (void)s.back()->Bind(0);  // setup the unit tests prove; not checked again in a benchmark
    }
    return s;
}

TQZByteArray Datagram(uint16_t channel, const TQZByteArray& payload)
{
    TQZByteArray d;
    WriteNetHeader(d, {channel, -1, 0, 0, 0});
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

TQZByteArray Join(const TQZIdentity& identity, int32_t salt)
{
    TQZByteArray m;
    TQZNetWriter w(m);
    w.I32(ADMIN_JOIN);
    w.U32(kJoinMagic);
    w.I32(kMultiplayerSessionId);
    WriteIdentity(w, identity);
    w.I32(salt);
    return Datagram(CHANNEL_ADMIN, m);
}

using TStep = std::function<void()>;

// ---------------------------------------------------------------- pacing and figures
// Calls as many times as are due at a rate since it started.
class TRate {
public:
    explicit TRate(int32_t perSecond) : rate_(perSecond), start_(Now()) {}
    template <class F> void Run(F each)
    {
        for (const int64_t due = int64_t(Now() - start_) * rate_ / 1000; done_ < due; ++done_) each(done_);
    }

private:
    int32_t rate_;
    uint32_t start_;
    int64_t done_ = 0;
};

// Runs `each` `rate` times a second for `ms`, stepping the sessions between.
template <class F> void Paced(uint32_t ms, int32_t rate, const std::vector<TQZFalcon*>& sessions, F each)
{
    const uint32_t start = Now();
    int64_t done = 0;
    while (Now() - start < ms) {
        const int64_t due = int64_t(Now() - start) * rate / 1000;
        for (; done < due; ++done) each(done);
        for (auto* s : sessions) s->Process();
        Nap();
    }
}

// Steps the sessions until `done` holds or the time is up; the time taken.
template <class F> uint32_t Until(uint32_t limit, const std::vector<TQZFalcon*>& sessions, F done, const TStep& step = {})
{
    const uint32_t start = Now();
    while (!done() && Now() - start < limit) {
        if (step) step();
        for (auto* s : sessions) s->Process();
        Nap();
    }
    return Now() - start;
}

// A real client opens while `attack` runs: the time until it is seated, or
// -1. It stays (the driver's game ends when its last remote player leaves)
// while its owner keeps `player`.
// With `placeMs`, also the time until it had its place in the party.
double SeatTime(THost& host, std::unique_ptr<TClient>& player, const TStep& attack, uint32_t limit = 20000,
                double* placeMs = nullptr)
{
    player = std::make_unique<TClient>("player", host.Port());
    player->Open();
    const uint32_t start = Now();
    if (placeMs) *placeMs = -1;
    const uint32_t took = Until(limit, {&player->session}, [&] {
        if (placeMs && *placeMs < 0 && player->Joined()) *placeMs = double(Now() - start);
        return player->seated;
    }, attack);
    return player->seated ? double(took) : -1.0;
}

// The member joins and takes a seat (the game's lobby welcome came).
void Seat(TMember& member)
{
    member.Start();
    Until(5000, {}, [&] { return member.h.peer.seated; }, [&] { member.Step(); });
}

// N members that join one after another, each until it has its place in
// the party, then keep their links alive a second more.
struct TMembers {
    TMembers(THost& host, int32_t n, const std::string& name)
    {
        for (int32_t i = 0; i < n; ++i) {
            all.push_back(std::make_unique<TMember>(host.Port(), name + std::to_string(i)));
            all.back()->Start();
            Until(5000, {}, [&] { return all.back()->h.peer.partyId != 0; }, [&] { Step(); });
        }
        Until(1000, {}, [] { return false; }, [&] { Step(); });
    }
    void Step()
    {
        for (auto& m : all) m->Step();
    }
    std::vector<std::unique_ptr<TMember>> all;
};

// The figures every attack gives.
struct TFigures {
    explicit TFigures(THost& host) : host_(host), lines_(host.LogLines()), start_(Now()) {}
    void Report(benchmark::State& state, double seatMs)
    {
        const double seconds = std::max(double(Now() - start_) / 1000.0, 0.001);
        state.counters["log_lines_per_s"] = double(host_.LogLines() - lines_) / seconds;
        state.counters["rss_peak_MiB"] = host_.Peak();
        state.counters["seat_ms"] = seatMs;
    }

private:
    THost& host_;
    int64_t lines_;
    uint32_t start_;
};

// ---------------------------------------------------------------- salt guessing
void BM_SaltGuessing(benchmark::State& state)
{
    for (auto _ : state) {
        THost host;
        TClient victim("victim", host.Port());
        const uint32_t opened = Now();
        victim.Open();
        Until(5000, {&victim.session}, [&] { return victim.seated; });
        const TQZIdentity identity = victim.session.LocalIdentity();
        const int32_t salt = victim.session.Peers().First()->Salt();
        auto sockets = Sockets(50);
        TFigures figures(host);
        // Sweep from three seconds before the join was opened (the salt was
        // once the clock); with Arg 1 the right salt also comes early and
        // midway, as if the attacker had read it.
        const bool told = state.range(0) == 1;
        int64_t guesses = 0, taken = 0;
        const uint32_t start = Now();
        auto guess = [&](int64_t i) {
            const int32_t g = told && (i == 20 || i == 50000) ? salt : int32_t(opened - 3000 + uint32_t(i));
            Send(*sockets[size_t(i) % sockets.size()], host.Port(), Join(identity, g));
            guesses = i + 1;
        };
        auto listen = [&] {
            std::string a;
            uint16_t p;
            std::vector<uint8_t> d;
            for (auto& s : sockets)
                while (s->ReceiveFrom(a, p, d)) taken = guesses;
        };
        double seat = -1;
        std::unique_ptr<TClient> player;
        while (guesses < 100000 && !taken) {
            const int64_t from = guesses;
            // 6,000 a second: much faster, the host's queue drops most.
            Paced(10, 6000, {&victim.session}, [&](int64_t k) {
                if (from + k < 100000) guess(from + k);
            });
            listen();
            if (!player && Now() - start > 2000) {
                // A real client joins while the guesses go on.
                seat = SeatTime(host, player, [&] {
                    const int64_t at = guesses;
                    Paced(2, 6000, {&victim.session}, [&](int64_t k) {
                        if (at + k < 100000) guess(at + k);
                    });
                    listen();
                });
            }
        }
        const double seconds = double(Now() - start) / 1000.0;
        state.counters["guesses_sent"] = double(guesses);
        state.counters["takeover_after_guesses"] = double(taken);
        state.counters["takeover_after_ms"] = taken ? seconds * 1000.0 : 0;
        state.counters["victim_still_joined"] = victim.session.IsConnected() ? 1 : 0;
        figures.Report(state, seat);
    }
}
BENCHMARK(BM_SaltGuessing)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- silent member
// A member takes a seat and falls silent; once the host has timed it out, a
// stranger with its name and GUID (every party update carries them) joins
// with salts of its own five times a second for the rest of the grace,
// answering whatever an honest client answers. Then the member comes back
// from a new port with its own salt: seat_ms is how long it takes to be
// seated again.
void BM_SilentMembersSeat(benchmark::State& state)
{
    for (auto _ : state) {
        THost host;
        TMember member(host.Port(), "member");
        Seat(member);
        member.speaks = false;
        Until(kPeerTimeout + 1500, {}, [] { return false; }, [&] { member.Step(); });
        TFigures figures(host);
        const TQZIdentity stolen = member.h.peer.identity;
        TUdpHostile stranger(host.Port(), stolen, 0);
        TRate joins(5);
        Until(kPartyDisconnectRemoval - 3000, {}, [] { return false; }, [&] {
            stranger.Listen();
            joins.Run([&](int64_t k) {
                stranger.peer.salt = int32_t(k + 1) * 7919;
                stranger.peer.Join();
                if (stranger.peer.welcomes > 0) stranger.peer.KeepAlive();
            });
        });
        state.counters["stranger_welcomed"] = double(stranger.peer.welcomes);
        state.counters["stranger_seated"] = stranger.peer.seated ? 1 : 0;
        state.counters["seat_given_to_stranger"] = host.Logged("takes seat") ? 1 : 0;
        // The member itself, from a new port, with its own salt.
        TUdpHostile back(host.Port(), stolen, member.h.peer.salt);
        back.peer.Join();
        TRate keepAlives(5);
        const uint32_t took = Until(10000, {}, [&] { return back.peer.seated; }, [&] {
            back.Listen();
            if (back.peer.welcomes > 0) keepAlives.Run([&](int64_t) { back.peer.KeepAlive(); });
        });
        figures.Report(state, back.peer.seated ? double(took) : -1.0);
    }
}
BENCHMARK(BM_SilentMembersSeat)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- join floods
void BM_JoinFlood(benchmark::State& state)
{
    for (auto _ : state) {
        THost host;
        const int64_t kind = state.range(0);
        const uint32_t start = Now();
        int64_t sent = 0;
        TStep flood;
        // Arg 0 and 1: joins that are never answered.
        auto sockets = Sockets(kind == 0 ? 40 : kind == 1 ? 64 : 0);
        std::vector<TQZIdentity> ids;
        for (size_t i = 0; i < sockets.size(); ++i) ids.push_back(MakeIdentity("j" + std::to_string(i)));
        // Arg 2 and 3: joiners that acknowledge the welcome.
        std::vector<std::unique_ptr<TUdpHostile>> joiners;
        size_t listening = 0;
        if (kind <= 1) {
            flood = [&] {
                const int64_t due = int64_t(Now() - start) * (kind == 1 ? 28000 : 8000) / 1000;
                for (; sent < due; ++sent) {
                    const size_t i = size_t(sent) % sockets.size();
                    Send(*sockets[i], host.Port(),
                         Join(kind == 1 ? MakeIdentity("f" + std::to_string(sent)) : ids[i], int32_t(sent)));
                }
            };
        } else if (kind == 2) {
            for (int i = 0; i < 3; ++i)
                joiners.push_back(std::make_unique<TUdpHostile>(host.Port(), MakeIdentity("r" + std::to_string(i)), i + 1));
            // One join a second each, a third of a second apart.
            flood = [&] {
                for (auto& j : joiners) j->Listen();
                for (const int64_t due = int64_t(Now() - start) * 3 / 1000; sent < due; ++sent)
                    joiners[size_t(sent) % 3]->peer.Join();
            };
        } else {
            flood = [&, machine = kind == 3 ? "127.0.0.2" : "127.0.0.1"] {
                const int64_t due = int64_t(Now() - start) / 10;
                for (; sent < due; ++sent) {
                    joiners.push_back(std::make_unique<TUdpHostile>(host.Port(), MakeIdentity("p" + std::to_string(sent)),
                                                                    int32_t(sent), machine));
                    joiners.back()->peer.Join();
                }
                for (size_t i = listening; i < joiners.size(); ++i) {
                    THostilePeer& p = joiners[i]->peer;
                    const int32_t before = p.welcomes;
                    joiners[i]->Listen();
                    if (before == 0 && p.welcomes == 1) {
                        if (i % 2) p.KeepAlive();
                        else p.Join();
                    }
                }
                // Sockets of a second ago are closed.
                if (joiners.size() > 100) {
                    listening = joiners.size() - 100;
                    joiners[listening - 1].reset();
                }
            };
        }
        Until(2000, {}, [] { return false; }, flood);
        TFigures figures(host);
        std::unique_ptr<TClient> player;
        const double seat = SeatTime(host, player, flood);
        Until(3000, {}, [] { return false; }, flood);
        int32_t placed = 0;
        for (const auto& j : joiners)
            if (j) placed += j->peer.partyId != 0 ? 1 : 0;
        state.counters["joins_per_s"] = double(sent) * 1000.0 / double(Now() - start);
        state.counters["joiners_placed"] = placed;
        figures.Report(state, seat);
    }
}
BENCHMARK(BM_JoinFlood)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- deaf members
// N members take places (N + 2 in the party), then acknowledge nothing and
// ask for help every millisecond each, keeping their links alive, for
// fifteen seconds and while a real client that opens 2 s in waits for its
// seat (24 s at most); then they leave. rss_after_MiB is three seconds later;
// place_ms is how long the real client took to have its party place. The
// host keeps 32 peers at most: 32 deaf members hold them all until their
// links time out, 10 s after they turned deaf, and the client, which opened
// 2 s after that, joins every 4 s: its place comes after about 9 s or 13 s,
// as the time-out falls before or after its third join. It has no seat
// then: three of them hold the game's through the party's grace (until 22 s
// after they turned deaf), and it takes one as they are given up.
void BM_DeafMembers(benchmark::State& state)
{
    for (auto _ : state) {
        const int32_t n = int32_t(state.range(0));
        THost host(n + 2);
        TMembers joined(host, n, "deaf");
        auto& members = joined.all;
        auto stepAll = [&] { joined.Step(); };
        const double start = host.Rss();
        TFigures figures(host);
        for (auto& m : members) m->h.peer.ackNothing = true;
        const uint32_t deafFrom = Now();
        TRate helps(1000);
        uint32_t droppedAfter = 0, looked = 0;
        auto attack = [&] {
            stepAll();
            helps.Run([&](int64_t) {
                for (auto& m : members) m->h.peer.SendGame(nettest::kGameMsgHelp);
            });
            if (!droppedAfter && Now() - looked > 250) {
                looked = Now();
                if (host.Logged("was acknowledged for")) droppedAfter = Now() - deafFrom;
            }
        };
        double seat = -1, place = -1;
        std::unique_ptr<TClient> player;
        Until(15000, {}, [] { return false; }, [&] {
            attack();
            if (!player && Now() - deafFrom > 2000) seat = SeatTime(host, player, attack, 24000, &place);
        });
        for (auto& m : members) m->h.peer.Goodbye();
        members.clear();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        state.counters["rss_start_MiB"] = start;
        state.counters["rss_after_MiB"] = host.Rss();
        state.counters["dropped_after_ms"] = droppedAfter;
        // With three deaf members or more every seat is theirs until they go.
        state.counters["place_ms"] = place;
        figures.Report(state, seat);
    }
}
BENCHMARK(BM_DeafMembers)->Arg(1)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- help and chat
// A seated member asks for help 830 times a second (Arg 0), or chats 3,900
// lines a second (Arg 1), for ten seconds; datagrams_back is what it was sent
// meanwhile.
void BM_HelpAndChatFlood(benchmark::State& state)
{
    for (auto _ : state) {
        THost host;
        TMember member(host.Port(), "flooder");
        Seat(member);
        const bool chat = state.range(0) == 1;
        const TQZByteArray line = PackChatLine(2, "spam", "flooder");
        const int64_t heardBefore = member.h.peer.heard;
        TFigures figures(host);
        int64_t sent = 0;
        double seat = -1;
        std::unique_ptr<TClient> player;
        const uint32_t from = Now();
        TRate rate(chat ? 3900 : 830);
        auto attack = [&] {
            member.Step();
            rate.Run([&](int64_t) {
                member.h.peer.SendGame(chat ? nettest::kGameMsgChat : nettest::kGameMsgHelp,
                                       chat ? line : TQZByteArray{});
                ++sent;
            });
        };
        Until(10000, {}, [] { return false; }, [&] {
            attack();
            if (!player && Now() - from > 2000) seat = SeatTime(host, player, attack);
        });
        state.counters["messages_sent"] = double(sent);
        state.counters["datagrams_back"] = double(member.h.peer.heard - heardBefore);
        figures.Report(state, seat);
    }
}
BENCHMARK(BM_HelpAndChatFlood)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- early messages
// N members hold back message 1 and send datagrams of 60,000 bytes, then of
// the protocol's largest, on channels 1, FFFB and FFFE.
void BM_EarlyMessages(benchmark::State& state)
{
    for (auto _ : state) {
        const int32_t members = int32_t(state.range(0));
        THost host(members + 1);
        std::vector<std::unique_ptr<TClient>> m;
        std::vector<TQZFalcon*> sessions;
        for (int32_t i = 0; i < members; ++i) {
            m.push_back(std::make_unique<TClient>("m" + std::to_string(i), host.Port()));
            sessions.push_back(&m.back()->session);
            m.back()->Open();
            Until(8000, sessions, [&] { return m.back()->Joined(); });
        }
        Until(1500, sessions, [] { return false; });
        const double start = host.Rss();
        TFigures figures(host);
        const uint16_t channels[] = {CHANNEL_GAME, CHANNEL_PARTY, CHANNEL_RELAY};
        const int32_t large = 546, small = 3000;  // numbers per channel of each size
        int64_t bytes = 0;
        // Round by round: every member, every channel, the next number; the
        // large datagrams at 4,000 a second (the host takes no more of them),
        // the others at 20,000.
        auto send = [&](int64_t k, int32_t first, size_t size) {
            const int64_t round = k / (int64_t(members) * 3);
            const uint32_t number = uint32_t(first + round) + 2;
            TQZByteArray payload(size - 4, uint8_t(number));
            TQZNetWriter(payload).U32(number);
            bytes += int64_t(payload.size());
            m[size_t(k % members)]->Link().SendDatagram(payload, channels[(k / members) % 3], true);
        };
        const int64_t bigs = int64_t(members) * 3 * large, smalls = int64_t(members) * 3 * small;
        Paced(uint32_t(bigs * 1000 / 4000), 4000, sessions, [&](int64_t k) {
            if (k < bigs) send(k, 0, 60000);
        });
        Paced(uint32_t(smalls * 1000 / 20000), 20000, sessions, [&](int64_t k) {
            if (k < smalls) send(k, large, kNetMaxDatagramPayload);
        });
        Until(2000, sessions, [] { return false; });
        for (auto& c : m) c->session.Close();
        m.clear();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        state.counters["sent_MiB"] = double(bytes) / (1 << 20);
        state.counters["rss_start_MiB"] = start;
        state.counters["rss_after_MiB"] = host.Rss();
        figures.Report(state, -1);
    }
}
BENCHMARK(BM_EarlyMessages)->Arg(8)->Arg(16)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- refusal floods
// Arg 0: a member sends datagrams the host refuses (no such channel, no
// message number, an invalid join, a malformed part), 25,000 a second for
// five seconds. Arg 1: unknown addresses (16 sockets) send 40-byte junk.
void BM_RefusalFlood(benchmark::State& state)
{
    for (auto _ : state) {
        THost host;
        TClient member("member", host.Port());
        member.Open();
        Until(5000, {&member.session}, [&] { return member.Joined(); });
        auto sockets = Sockets(16);
        const TQZByteArray payloads[] = {{1, 2, 3}, {1, 2}, TQZByteArray(64, 9), {1, 0, 1, 0, 9, 3, 7}};
        const uint16_t channels[] = {77, CHANNEL_GAME, CHANNEL_ADMIN, CHANNEL_MULTIPART};
        TFigures figures(host);
        TRate rate(25000);
        auto attack = [&] {
            member.session.Process();
            rate.Run([&](int64_t k) {
                if (state.range(0) == 0)
                    member.Link().SendDatagram(payloads[k % 4], channels[k % 4], false);
                else
                    Send(*sockets[size_t(k) % sockets.size()], host.Port(), TQZByteArray(40, uint8_t(k)));
            });
        };
        const uint32_t start = Now();
        double seat = -1;
        std::unique_ptr<TClient> player;
        Until(5000, {}, [] { return false; }, [&] {
            attack();
            if (!player && Now() - start > 1000) seat = SeatTime(host, player, attack);
        });
        state.counters["member_still_joined"] = member.session.IsConnected() ? 1 : 0;
        figures.Report(state, seat);
    }
}
BENCHMARK(BM_RefusalFlood)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- a relayed game
// A relay on loopback between a client driver and the host: it hands every
// datagram on, a hook seeing (and maybe changing) it first, and sends to the
// host as the client, from the address the host knows the client by.
class TRelay {
public:
    explicit TRelay(uint16_t hostPort) : hostPort_(hostPort), front_("127.0.0.1"), back_("127.0.0.1") {}
    uint16_t Port() const { return front_.Port(); }
    void Pump()
    {
        TQZByteArray d;
        uint16_t from = 0;
        while (front_.ReceiveFrom(d, from)) {
            client_ = from;
            if (toHost) toHost(d);
            back_.SendTo(hostPort_, d);
        }
        while (back_.Receive(d)) {
            if (toClient) toClient(d);
            if (client_) front_.SendTo(client_, d);
        }
    }
    void SendToHost(const TQZByteArray& d) { back_.SendTo(hostPort_, d); }

    std::function<void(TQZByteArray& datagram)> toHost, toClient;

private:
    uint16_t hostPort_;
    TBoundSocket front_, back_;
    uint16_t client_ = 0;
};

// The host's play on its way to the client: a game-channel datagram that
// carries action broadcast (message 4) of a card played (action 5).
bool IsPlayBroadcast(const TQZByteArray& d)
{
    TQZNetHeader h;
    if (!ReadNetHeader(d.data(), d.size(), h) || h.channel != CHANNEL_GAME) return false;
    TQZNetReader r(d.data() + kNetHeaderSize, d.size() - kNetHeaderSize);
    const int32_t id = r.I32(), type = r.I32();
    return r.Ok() && id == GAMEMSG_ACTION_BROADCAST && type == ACTION_PLAYCARD;
}

std::string ReadAll(const std::string& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A whole game of two at the drivers' quickest pace: the host and a client
// driver that joins through the relay. `step` runs between the relay's
// passes. The game goes on when both ended it and saw the same game.
struct TRelayedGame {
    THost host{0, {"--people", "2", "--speed", "2", "--timeout", "120000"}};
    TRelay relay{host.Port()};
    double peakMiB = 0, lines = 0, seconds = 0;

    bool Play(const TStep& step)
    {
        const std::string out = host.Dir() + "/client.txt";
        vqtest::TChildProcess client({VQ_MPDRIVER, "--join", "127.0.0.1", "--port", std::to_string(relay.Port()),
                                      "--speed", "2", "--name", "Client", "--out", out, "--timeout", "120000"});
        const int64_t before = host.LogLines();
        const uint32_t start = Now();
        uint32_t looked = 0;
        while ((client.Running() || host.Running()) && Now() - start < 150000) {
            relay.Pump();
            if (step) step();
            if (Now() - looked >= 100) {
                looked = Now();
                peakMiB = std::max(peakMiB, host.Peak());
            }
            Nap();
        }
        seconds = double(Now() - start) / 1000.0;
        lines = double(host.LogLines() - before) / std::max(seconds, 0.001);
        const bool ended = client.Wait() == 0 && host.Wait() == 0;
        const std::string seen = ReadAll(out);
        return ended && !seen.empty() && seen == ReadAll(host.Dir() + "/host.txt");
    }
    void Report(benchmark::State& state, bool goesOn)
    {
        state.counters["game_goes_on"] = goesOn ? 1 : 0;
        state.counters["game_s"] = seconds;
        state.counters["log_lines_per_s"] = lines;
        state.counters["rss_peak_MiB"] = peakMiB;
    }
};

// ---------------------------------------------------------------- repeated join
// The client's own join (its datagram as it went out, salt and all) sent
// again from its address five times a second for five seconds, from the
// eighth card the host plays on (trick 2); Arg 0 is the same game without.
void BM_RepeatedJoin(benchmark::State& state)
{
    for (auto _ : state) {
        const int64_t replays = state.range(0) == 0 ? 0 : 25;
        TRelayedGame g;
        TQZByteArray join;
        int64_t plays = 0, replayed = 0;
        uint32_t last = 0;
        g.relay.toHost = [&](TQZByteArray& d) {
            TQZNetHeader h;
            if (join.empty() && d.size() == kJoinDatagramSize && ReadNetHeader(d.data(), d.size(), h) &&
                h.channel == CHANNEL_ADMIN)
                join = d;
        };
        g.relay.toClient = [&](TQZByteArray& d) { plays += IsPlayBroadcast(d) ? 1 : 0; };
        const bool goesOn = g.Play([&] {
            if (plays < 8 || join.empty() || replayed >= replays || Now() - last < 200) return;
            last = Now();
            g.relay.SendToHost(join);
            ++replayed;
        });
        state.counters["joins_replayed"] = double(replayed);
        state.counters["welcomed_again"] = g.host.Logged("Repeated join request; sending the welcome again") ? 1 : 0;
        g.Report(state, goesOn);
    }
}
BENCHMARK(BM_RepeatedJoin)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- undecodable broadcast
// The host's last play of the first hand (its 40th card) reaches the client
// altered so that it does not decode: Arg 0 card 999, 1 seat 9, 2 action 99.
void BM_UndecodableBroadcast(benchmark::State& state)
{
    for (auto _ : state) {
        TRelayedGame g;
        int64_t plays = 0;
        bool altered = false;
        const int64_t kind = state.range(0);
        g.relay.toClient = [&](TQZByteArray& d) {
            if (!IsPlayBroadcast(d) || ++plays != 40) return;
            const size_t at = kNetHeaderSize + 4 + (kind == 0 ? 5 : kind == 1 ? 4 : 0);
            const uint32_t value = kind == 0 ? 999 : kind == 1 ? 9 : 99;
            for (size_t i = 0; i < (kind == 1 ? 1u : 4u); ++i) d[at + i] = uint8_t(value >> (8 * i));
            altered = true;
        };
        const bool goesOn = g.Play({});
        state.counters["altered"] = altered ? 1 : 0;
        state.counters["help_answered"] = g.host.Logged("Sending full session info") ? 1 : 0;
        g.Report(state, goesOn);
    }
}
BENCHMARK(BM_UndecodableBroadcast)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- lobby floods
// A seated member sends the lobby a message every millisecond for ten
// seconds: Arg 0 ready and not ready in turn, Arg 1 seat requests for two
// free seats in turn. session_KiB_per_s is what the real client, seated 2 s
// in, was sent of game messages meanwhile (mostly the session).
void BM_LobbyFlood(benchmark::State& state)
{
    for (auto _ : state) {
        THost host;
        TMember member(host.Port(), "flooder");
        Seat(member);
        const bool seats = state.range(0) == 1;
        const int64_t heardBefore = member.h.peer.heard;
        TFigures figures(host);
        int64_t sent = 0;
        double seat = -1;
        std::unique_ptr<TClient> player;
        const uint32_t from = Now();
        uint32_t seatedAt = 0;
        TRate rate(1000);
        auto attack = [&] {
            member.Step();
            rate.Run([&](int64_t k) {
                const int32_t value = seats ? int32_t(3 + k % 2) : int32_t(k % 2);
                member.h.peer.SendGame(1, PackLobbyMessage(seats ? LOBBY_SEAT_REQUEST : LOBBY_READY, 2, value));
                ++sent;
            });
        };
        Until(10000, {}, [] { return false; }, [&] {
            attack();
            if (!player && Now() - from > 2000) {
                seat = SeatTime(host, player, attack);
                seatedAt = Now();
            }
        });
        const double seatedFor = std::max(double(Now() - seatedAt) / 1000.0, 0.001);
        state.counters["messages_sent"] = double(sent);
        state.counters["datagrams_back"] = double(member.h.peer.heard - heardBefore);
        state.counters["session_KiB_per_s"] = player ? double(player->gameBytes) / 1024.0 / seatedFor : 0;
        figures.Report(state, seat);
    }
}
BENCHMARK(BM_LobbyFlood)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- silent members
// N members take places in a party of M (three of them the seats), then
// fall silent: their machines are gone. A real client opens once their links
// have timed out, while their places wait through the party's grace.
// swept_ms is when the host gave their seats up (on its own clock, from the
// moment they fell silent); seat_ms how long the client waited for a seat.
void BM_SilentMembersSweep(benchmark::State& state)
{
    for (auto _ : state) {
        const int32_t n = int32_t(state.range(0));
        THost host(int32_t(state.range(1)));
        TMembers members(host, n, "silent");
        auto stepAll = [&] { members.Step(); };
        for (auto& m : members.all) m->speaks = false;
        const uint32_t silentFrom = Now();
        TFigures figures(host);
        uint32_t swept = 0, looked = 0;
        auto watch = [&] {
            stepAll();
            if (!swept && Now() - looked > 250) {
                looked = Now();
                if (host.Logged("HOST - Player left Party")) swept = Now() - silentFrom;
            }
        };
        Until(kPeerTimeout + 3000, {}, [] { return false; }, watch);
        std::unique_ptr<TClient> player;
        const double seat = SeatTime(host, player, watch, 25000);
        Until(3000, {}, [] { return false; }, watch);
        state.counters["swept_ms"] = swept;
        state.counters["still_shared"] = host.Logged("Last remote player has left") ? 0 : 1;
        figures.Report(state, seat);
    }
}
BENCHMARK(BM_SilentMembersSweep)->Args({3, 4})->Args({32, 34})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
