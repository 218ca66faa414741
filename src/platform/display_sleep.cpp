/*
 * Polls the X server's DPMS state on a timer, reduces it to asleep or awake, and signals only when
 * that answer changes. Each poll goes through a probe function: readDpms() by default, which sends
 * a hand-built Info request over an X connection, or one supplied by the caller, which leaves X
 * alone. The connection stays in x_ between polls and is closed by the destructor.
 */
#include "platform/display_sleep.h"
#include "platform/x_connection.h"

#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <sys/uio.h>

namespace {

// The DPMS extension's Info request and reply (the extension's library is not part of our
// stack, so the one request we need is sent by hand).
xcb_extension_t dpmsExtension = {"DPMS", 0};
constexpr uint8_t dpmsInfoOpcode = 7;

struct DpmsInfoRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
};

struct DpmsInfoReply {
    uint8_t responseType;
    uint8_t pad0;
    uint16_t sequence;
    uint32_t length;
    uint16_t powerLevel;  // 0 on, 1 standby, 2 suspend, 3 off
    uint8_t state;        // DPMS enabled
    uint8_t pad1[21];
};

// The 8 header bytes, 2 of power level, 1 of state and 21 of padding make 32, the size of an X
// reply without extra data, so the raw reply can be read through this struct.
static_assert(sizeof(DpmsInfoReply) == 32);

}  // namespace

LinuxDisplaySleep::LinuxDisplaySleep(QObject* parent) : LinuxDisplaySleep(QString(), parent) {}

LinuxDisplaySleep::LinuxDisplaySleep(const QString& display, QObject* parent)
    : DisplaySleep(parent), display_(display) {
    probe_ = [this] { return readDpms(); };
}

LinuxDisplaySleep::LinuxDisplaySleep(Probe probe, QObject* parent) : DisplaySleep(parent), probe_(std::move(probe)) {}

LinuxDisplaySleep::~LinuxDisplaySleep() {
    if (x_) xcb_disconnect(x_);
}

void LinuxDisplaySleep::start(int intervalMs) {
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &LinuxDisplaySleep::poll);
    }
    timer_->start(intervalMs);
    poll();
}

void LinuxDisplaySleep::stop() {
    if (timer_) timer_->stop();
}

bool LinuxDisplaySleep::polling() const { return timer_ && timer_->isActive(); }

void LinuxDisplaySleep::poll() {
    // Nothing known counts as awake, so a display that can no longer be asked wakes us.
    const bool now = probe_ ? probe_().value_or(false) : false;
    if (now == asleep_) return;
    // Stored before the signal, so a slot that calls asleep() sees the new state.
    asleep_ = now;
    emit asleepChanged(now);
}

std::optional<bool> LinuxDisplaySleep::readDpms() {
    if (!ensureXConnection(x_, display_)) return std::nullopt;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_, &dpmsExtension);
    if (!extension || !extension->present) return std::nullopt;

    DpmsInfoRequest request{0, dpmsInfoOpcode, 1};
    // xcb_send_request uses the two entries in front of the pointer it is given, so the request
    // starts at parts + 2.
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    const xcb_protocol_request_t protocol = {1, &dpmsExtension, dpmsInfoOpcode, 0};
    const unsigned int sequence = xcb_send_request(x_, XCB_REQUEST_CHECKED, parts + 2, &protocol);
    if (sequence == 0) return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    void* raw = xcb_wait_for_reply(x_, sequence, &error);
    std::free(error);
    if (!raw) return std::nullopt;
    const auto* reply = static_cast<const DpmsInfoReply*>(raw);
    // The power level counts only while DPMS is enabled: state 1 with level 3 is asleep, state 0
    // with level 3 is awake.
    const bool asleep = reply->state != 0 && reply->powerLevel != 0;
    std::free(raw);
    return asleep;
}
