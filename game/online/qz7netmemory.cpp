/*
 * Implements the in-memory hub and its endpoints. An endpoint binds an (address, port) pair in the
 * hub. Send hands a datagram to Transmit, which applies partition, loss, duplication, delay and
 * tamper and queues each copy under its arrival time. Receive pulls through Take whatever is due
 * by the hub's clock. All hub state, the random stream included, sits behind one mutex; the clock
 * is an atomic that Advance moves forward, and a seed with the same call order replays the same
 * faults.
 */
#include "qz7netmemory.h"

TQZMemoryNetwork::TQZMemoryNetwork(uint64_t seed, uint32_t startTime) : now_(startTime), random_(seed) {}

TQZMemoryNetwork::~TQZMemoryNetwork()
{
    // Cleared only if UseAsNetClock installed this hub, because the installed lambda captures this
    // and must not outlive it.
    if (ownsClock_) SetNetTimeSource(nullptr);
}

void TQZMemoryNetwork::UseAsNetClock()
{
    ownsClock_ = true;
    SetNetTimeSource([this] { return Now(); });
}

uint64_t TQZMemoryNetwork::NextRandom()
{
    // splitmix64: the same seed gives the same run on every machine.
    uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double TQZMemoryNetwork::Unit()
{
    // Keeps 53 bits of the draw and scales them into [0, 1), so a probability of 0 never passes
    // and a probability of 1 always does.
    return double(NextRandom() >> 11) * (1.0 / 9007199254740992.0);
}

void TQZMemoryNetwork::SetFaults(const TQZNetFaults& faults)
{
    std::lock_guard<std::mutex> guard(lock_);
    faults_ = faults;
}

void TQZMemoryNetwork::SetTamper(TTamper tamper)
{
    std::lock_guard<std::mutex> guard(lock_);
    tamper_ = std::move(tamper);
}

void TQZMemoryNetwork::Partition(const std::string& address, bool cut)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (cut) cut_.insert(address);
    else cut_.erase(address);
}

std::unique_ptr<TQZMemoryNetworkThread> TQZMemoryNetwork::CreateEndpoint(const std::string& address)
{
    return std::make_unique<TQZMemoryNetworkThread>(*this, address);
}

TQZMemoryNetworkStats TQZMemoryNetwork::Stats()
{
    std::lock_guard<std::mutex> guard(lock_);
    return stats_;
}

uint16_t TQZMemoryNetwork::Bind(const std::string& address, uint16_t port)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (port == 0) {
        while (nextPort_ == 0 || bound_.count({address, nextPort_})) ++nextPort_;
        port = nextPort_++;
    }
    // An explicit port already bound on this address yields 0.
    return bound_.insert({address, port}).second ? port : 0;
}

void TQZMemoryNetwork::Unbind(const TEndpoint& endpoint)
{
    std::lock_guard<std::mutex> guard(lock_);
    bound_.erase(endpoint);
}

void TQZMemoryNetwork::Transmit(const TEndpoint& from, const TQZNetPacket& packet)
{
    std::lock_guard<std::mutex> guard(lock_);
    // A sender with no bound endpoint is dropped before any statistic is counted.
    if (!bound_.count(from)) return;
    ++stats_.sent;
    stats_.bytesSent += int64_t(packet.bytes.size());
    // The loss draw is made only when neither side is cut, because || short-circuits; a partition
    // therefore also shifts every later random draw.
    if (cut_.count(from.first) || cut_.count(packet.address) || Unit() < faults_.loss) {
        ++stats_.lost;
        return;
    }
    // Duplication is drawn once per datagram. Each copy then gets its own delay, so the two copies
    // may arrive apart.
    const int copies = Unit() < faults_.duplicate ? 2 : 1;
    if (copies == 2) ++stats_.duplicated;
    for (int i = 0; i < copies; ++i) {
        uint64_t delay = faults_.delay;
        // The jitter is inclusive: with jitter 10 the modulus is 11, adding 0 to 10 ms.
        if (faults_.jitter) delay += NextRandom() % (uint64_t(faults_.jitter) + 1);
        if (Unit() < faults_.reorder) delay += NextRandom() % (uint64_t(faults_.reorderDelay) + 1);
        TWire wire{packet.address, packet.port, packet};
        // The queued packet carries the sender's address and port for the receiver; the
        // destination is kept in toAddress/toPort.
        wire.packet.address = from.first;
        wire.packet.port = from.second;
        // Tamper runs once per copy, on that copy's bytes and under the hub lock.
        if (tamper_) tamper_(from.first, packet.address, wire.packet.bytes);
        // order_ breaks ties, so two datagrams due at the same time come out in sending order.
        wire_.emplace(std::make_pair(now_.load() + delay, order_++), std::move(wire));
    }
}

bool TQZMemoryNetwork::Take(const TEndpoint& endpoint, TQZNetPacket& packet)
{
    std::lock_guard<std::mutex> guard(lock_);
    const uint64_t now = now_.load();
    // The map is ordered by arrival time, so the first entry not yet due ends the walk.
    for (auto it = wire_.begin(); it != wire_.end() && it->first.first <= now;) {
        const TWire& w = it->second;
        if (w.toAddress != endpoint.first) {
            ++it;
            continue;
        }
        // Another socket of the address takes its own; nobody takes what
        // goes to a port without one.
        const bool mine = w.toPort == endpoint.second;
        if (!mine && bound_.count({w.toAddress, w.toPort})) {
            ++it;
            continue;
        }
        // A datagram for this endpoint while its address is cut is discarded as undeliverable
        // rather than kept waiting.
        if (mine && !cut_.count(endpoint.first)) {
            packet = std::move(it->second.packet);
            packet.time = uint32_t(now);
            wire_.erase(it);
            ++stats_.delivered;
            return true;
        }
        ++stats_.undeliverable;
        it = wire_.erase(it);
    }
    return false;
}

TQZMemoryNetworkThread::TQZMemoryNetworkThread(TQZMemoryNetwork& network, const std::string& address)
    : network_(network), address_(ClampNetAddress(address))
{
}

TQZMemoryNetworkThread::~TQZMemoryNetworkThread()
{
    Stop();
    Unbind();
}

void TQZMemoryNetworkThread::Unbind()
{
    // exchange zeroes the port before unbinding, so a second call, such as Close followed by the
    // destructor, finds 0 and does nothing.
    const uint16_t port = port_.exchange(0);
    if (port != 0) network_.Unbind({address_, port});
}

int32_t TQZMemoryNetworkThread::Host(uint16_t port)
{
    // Any current port is released first; if the bind fails, port_ stays 0 and IsOpen reports
    // false.
    Unbind();
    port_ = network_.Bind(address_, port);
    return port_ != 0 ? QZRES_OK : QZRES_FAILED;
}

int32_t TQZMemoryNetworkThread::Connect(const std::string& address, uint16_t port, TQZNetPacket& remote)
{
    if (address.empty()) return QZRES_BADARG;
    // Nothing is sent here: an automatic port is bound only when none is bound yet, and remote
    // merely receives the clamped address and the port.
    if (port_ == 0) port_ = network_.Bind(address_, 0);
    remote.address = ClampNetAddress(address);
    remote.port = port;
    return QZRES_OK;
}

void TQZMemoryNetworkThread::Close() { Unbind(); }

bool TQZMemoryNetworkThread::IsOpen() { return port_ != 0; }

uint16_t TQZMemoryNetworkThread::LocalPort() { return port_; }

bool TQZMemoryNetworkThread::Receive(TQZNetPacket& packet)
{
    // An unbound endpoint never takes anything.
    return port_ != 0 && network_.Take(Endpoint(), packet);
}

bool TQZMemoryNetworkThread::Send(const TQZNetPacket& packet)
{
    // Reports true whatever happens to the datagram, including loss, a partition or an unbound
    // sender.
    network_.Transmit(Endpoint(), packet);
    return true;
}
