// The 1541's mechanism and read electronics: spindle motor, stepper-driven head, the
// write-protect light barrier, SYNC detection and byte-ready, on a disk of GcrDisk.
//
// Modelled:
// - Time in ticks of 0.5 us (the drive tells the time; a 1541 cycle is 2 ticks, a 1571 in
//   fast mode 1), so the disk spins at its own speed whatever the processor clock.
// - 300 rpm: a revolution is 400000 ticks (200 ms). Byte k of a track of L bytes passes the
//   head from ceil(k x 400000 / L) ticks into the revolution, so a revolution holds exactly
//   L bytes and lasts exactly 200 ms; the byte time is 26/28/30/32 us by zone (a few bytes
//   per revolution get one tick more). The rotation stops while the motor is off and goes
//   on where it stood; spin-up time is not modelled (full speed at once).
// - The head on half-tracks 0 (track 1) to 83: the stepper phase PB0-1 going +1 (mod 4)
//   moves it one half-track inward, -1 one outward; a jump by 2 is ignored; the stop at
//   track 1 holds it (a bump). Only whole tracks 1-35 carry data.
// - SYNC: true while the last ten bits passed under the head were all 1.
// - Byte-ready after every eighth bit outside a SYNC (GcrTrack::ready), latching the byte.
// - The read clock (density bits PB5-6) must match the track's zone to read anything.
// - Write-protect sensor (PB4): 1 = light passes (no disk, or a notched disk in place),
//   0 = the disk body blocks it: while a disk slides in or out (kSlideTicks) and while a
//   write-protected disk is in place.
// - Evaluation: everything is worked out from the time the drive passes in: nextEvent()
//   is the tick of the next byte-ready (or of the end of a slide), sync() and the sensor
//   are computed from the head's position at that time, so nothing is stepped per tick.
//   SYNC and the sensor change between events: the drive counts them as registers that
//   change by themselves.
// Not modelled: writing (write mode reads on), the analog read of half-tracks or of a zone
// that does not match (nothing is read: no SYNC, no byte-ready), head settling, motor
// spin-up and speed drift, the 0-bits the read logic makes up from an empty surface.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "emu/disk/gcr_disk.h"

namespace pw::emu {

class DiskMechanism {
 public:
  static constexpr uint64_t kTicksPerSecond = 2'000'000;
  static constexpr uint64_t kRevolutionTicks = kTicksPerSecond / 5;  // 300 rpm
  static constexpr uint64_t kSlideTicks = kTicksPerSecond / 10;      // 100 ms past the sensor
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
  static constexpr int kMaxHalfTrack = 83;

  // Takes over the other mechanism's state with a copy of its disk of its own (so damage done
  // to one disk later does not show in the other).
  void copyStateFrom(const DiskMechanism& other) {
    *this = other;
    if (!other.disk_) return;
    disk_ = std::make_shared<GcrDisk>(*other.disk_);
    if (other.track_) track_ = &disk_->track(static_cast<int>(other.track_ - &other.disk_->track(1)) + 1);
  }

  // Puts a disk in at time now (taking out the one in place, if any).
  void insert(std::shared_ptr<GcrDisk> disk, uint64_t now) {
    disk_ = std::move(disk);
    slideEnd_ = now + kSlideTicks;
    update(now);
  }
  void remove(uint64_t now) {
    if (!disk_) return;
    disk_.reset();
    slideEnd_ = now + kSlideTicks;
    update(now);
  }
  [[nodiscard]] const std::shared_ptr<GcrDisk>& disk() const { return disk_; }

  // The levels of VIA 2 port B's outputs: stepper phase, motor, density.
  void setControl(uint8_t phase, bool motorOn, uint8_t zone, uint64_t now) {
    const uint8_t diff = static_cast<uint8_t>((phase - phase_) & 3);
    if (diff == 1 && halfTrack_ < kMaxHalfTrack) ++halfTrack_;
    if (diff == 3 && halfTrack_ > 0) --halfTrack_;
    phase_ = phase & 3;
    if (motorOn != motorOn_) {
      if (motorOn) revStart_ = now - frozenRotation_;
      else frozenRotation_ = rotation(now);
      motorOn_ = motorOn;
    }
    zone_ = zone & 3;
    update(now);
  }

  [[nodiscard]] int halfTrack() const { return halfTrack_; }
  // Track under the head (1-42), or 0 between two tracks.
  [[nodiscard]] int track() const { return (halfTrack_ & 1) ? 0 : halfTrack_ / 2 + 1; }
  [[nodiscard]] bool motorOn() const { return motorOn_; }
  [[nodiscard]] uint8_t zone() const { return zone_; }
  // The track the head reads now, or nullptr when nothing can be read.
  [[nodiscard]] const GcrTrack* readableTrack() const { return track_; }

  // A revolution of `ticks` (kRevolutionTicks: 300 rpm), from now on; the disk goes on
  // from where it stands.
  void setRevolutionTicks(uint64_t ticks, uint64_t now) {
    const uint64_t at = rotation(now) * ticks / revolutionTicks_;
    revolutionTicks_ = ticks;
    if (motorOn_) revStart_ = now - at;
    else frozenRotation_ = at;
    update(now);
  }
  [[nodiscard]] uint64_t revolutionTicks() const { return revolutionTicks_; }

  // Rotation position in ticks, 0 .. revolutionTicks() - 1.
  [[nodiscard]] uint64_t rotation(uint64_t now) const {
    return motorOn_ ? (now - revStart_) % revolutionTicks_ : frozenRotation_;
  }
  // Index of the byte passing under the head.
  [[nodiscard]] uint32_t byteIndex(uint64_t now) const {
    const uint64_t length = track_ ? track_->bytes.size() : static_cast<uint64_t>(GcrDisk::bytesPerTrack(zone_));
    return static_cast<uint32_t>(rotation(now) * length / revolutionTicks_);
  }

  [[nodiscard]] bool writeProtectLight(uint64_t now) const {
    if (now < slideEnd_) return false;
    return !(disk_ && disk_->writeProtected);
  }

  // SYNC: the last ten bits read were all 1.
  [[nodiscard]] bool sync(uint64_t now) const {
    if (!track_ || now < slideEnd_) return false;
    const auto& bytes = track_->bytes;
    const uint64_t bits = bytes.size() * 8;
    const uint64_t bit = rotation(now) * bits / revolutionTicks_;  // the bit being read
    for (uint64_t i = 1; i <= 10; ++i) {
      const uint64_t b = (bit + bits - i) % bits;
      if (!((bytes[b >> 3] >> (7 - (b & 7))) & 1)) return false;
    }
    return true;
  }

  // Time of the next byte-ready check, kNever when the disk cannot deliver bytes.
  [[nodiscard]] uint64_t nextEvent() const { return nextEvent_; }

  // Called at nextEvent(): true with *byte set when a byte is ready.
  bool onEvent(uint64_t now, uint8_t* byte) {
    bool ready = false;
    if (track_ && now >= slideEnd_ && pending_ != kNoByte) {
      if (track_->ready[pending_]) {
        *byte = track_->bytes[pending_];
        ready = true;
      }
    }
    schedule(now);
    return ready;
  }

  // Re-evaluates what is under the head after any change (disk damaged in place included).
  void update(uint64_t now) {
    track_ = nullptr;
    const int t = track();
    if (disk_ && motorOn_ && t >= 1 && t <= GcrDisk::kTracks) {
      const GcrTrack& candidate = disk_->track(t);
      if (candidate.zone == zone_) track_ = &candidate;
    }
    schedule(now);
  }

 private:
  void schedule(uint64_t now) {
    if (!track_) {
      nextEvent_ = kNever;
      return;
    }
    if (now < slideEnd_) {
      nextEvent_ = slideEnd_;  // wake up when the disk is in place
      pending_ = kNoByte;
      return;
    }
    const uint64_t length = track_->bytes.size();
    const uint64_t r = rotation(now);
    const uint64_t k = r * length / revolutionTicks_;
    const uint64_t end = ((k + 1) * revolutionTicks_ + length - 1) / length;  // ceil
    pending_ = static_cast<uint32_t>(k);
    nextEvent_ = now - r + end;
  }

  static constexpr uint32_t kNoByte = 0xFFFFFFFF;

  std::shared_ptr<GcrDisk> disk_;
  const GcrTrack* track_ = nullptr;
  uint64_t slideEnd_ = 0;
  uint64_t revStart_ = 0;
  uint64_t frozenRotation_ = 0;
  uint64_t nextEvent_ = kNever;
  uint64_t revolutionTicks_ = kRevolutionTicks;
  uint32_t pending_ = 0;
  int halfTrack_ = 34;  // track 18, where a drive is usually left
  uint8_t phase_ = 3;  // the phase lines float high at power-on
  uint8_t zone_ = 3;
  bool motorOn_ = false;
};

}  // namespace pw::emu
