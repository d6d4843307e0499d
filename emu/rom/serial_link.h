// The serial byte link: the high-level stand-in for the KERNAL's serial bus
// protocol between the C64 and the drive's DOS.
//
// The KERNAL routines LISTEN, SECOND, CIOUT, UNLSN, TALK, TKSA, ACPTR and
// UNTLK of our C64 ROM are traps that hand whole bytes to this object instead
// of clocking them bit by bit over ATN/CLK/DATA; our drive ROM's main loop
// takes them from here (trap at $FF00), as if its ATN and byte receivers had
// got them, and answers ACPTR's requests (traps at $FF03 / $FF06).
// Modelled: device presence (status bit 7), the order of the bytes, EOI on
// the last byte of a file (status bit 6), a channel without data (time-out,
// status bit 1), the drive taking its time to answer (the C64 waits in ACPTR
// while both machines run). Not modelled: the bit timing of the standard
// protocol, ATN interrupting drive code, several devices. The fast transfers
// of our own loaders never use this link: they run on the emulated lines.
#pragma once

#include <cstdint>
#include <deque>

namespace pw::emu {

class SerialByteLink {
 public:
  // What the drive's DOS hears (kinds as the drive ROM numbers them).
  enum class Event : uint8_t { Listen = 1, Byte = 2, Unlisten = 3, Talk = 4, Untalk = 5, Request = 6 };
  struct Message {
    Event kind;
    uint8_t data;
  };
  // What ACPTR gets.
  enum class Reply : uint8_t { NotYet, Byte, LastByte, NoData };

  int deviceNumber = 8;
  bool drivePresent = true;
  // When set, the drive answers only while *attached is true (a machine
  // pair's driveAttached flag).
  const bool* attached = nullptr;

  // Takes over the other link's state; `attached` stays this link's.
  void copyStateFrom(const SerialByteLink& other) {
    const bool* mine = attached;
    *this = other;
    attached = mine;
  }

  // ---- C64 side -------------------------------------------------------
  // LISTEN / TALK: false when no device answers.
  [[nodiscard]] bool listen(int device);
  [[nodiscard]] bool talk(int device);
  void second(uint8_t secondary);  // after LISTEN
  void tksa(uint8_t secondary);    // after TALK
  void ciout(uint8_t byte);
  void unlisten();
  void untalk();
  // ACPTR at C64 cycle `now`: the byte in *byte when there is one. A request
  // unanswered for longer than kReplyTimeoutCycles ends as NoData.
  [[nodiscard]] Reply acptr(uint64_t now, uint8_t* byte);
  [[nodiscard]] bool listening() const { return listening_; }
  [[nodiscard]] bool talking() const { return talking_; }

  // ---- drive side -----------------------------------------------------
  [[nodiscard]] bool takeEvent(Message* out);
  void reply(uint8_t byte, bool last);
  void replyNoData();

  // About 10 s of C64 time: a drive that reads a damaged sector with all its
  // retries takes a few seconds; a drive program that never answers does not.
  static constexpr uint64_t kReplyTimeoutCycles = 10'000'000;

 private:
  [[nodiscard]] bool present(int device) const {
    return drivePresent && (!attached || *attached) && device == deviceNumber;
  }
  enum class TalkState : uint8_t { Idle, Waiting, HaveByte, HaveLast, NoData };
  void push(Event e, uint8_t data = 0) { events_.push_back({e, data}); }

  std::deque<Message> events_;
  bool listening_ = false;
  bool talking_ = false;
  TalkState talkState_ = TalkState::Idle;
  uint8_t replyByte_ = 0;
  uint64_t waitStart_ = 0;
};

}  // namespace pw::emu
