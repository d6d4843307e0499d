#include "emu/rom/serial_link.h"

namespace pw::emu {

bool SerialByteLink::listen(int device) {
  listening_ = present(device);
  talkState_ = TalkState::Idle;  // an unanswered request is void now
  return listening_;
}

bool SerialByteLink::talk(int device) {
  talking_ = present(device);
  talkState_ = TalkState::Idle;
  return talking_;
}

void SerialByteLink::second(uint8_t secondary) {
  if (listening_) push(Event::Listen, secondary);
}

void SerialByteLink::tksa(uint8_t secondary) {
  if (talking_) push(Event::Talk, secondary);
}

void SerialByteLink::ciout(uint8_t byte) {
  if (listening_) push(Event::Byte, byte);
}

void SerialByteLink::unlisten() {
  if (listening_) push(Event::Unlisten);
  listening_ = false;
}

void SerialByteLink::untalk() {
  if (talking_) push(Event::Untalk);
  talking_ = false;
  talkState_ = TalkState::Idle;
}

SerialByteLink::Reply SerialByteLink::acptr(uint64_t now, uint8_t* byte) {
  if (!talking_) return Reply::NoData;
  switch (talkState_) {
    case TalkState::Idle:
      push(Event::Request);
      talkState_ = TalkState::Waiting;
      waitStart_ = now;
      return Reply::NotYet;
    case TalkState::Waiting:
      if (now - waitStart_ > kReplyTimeoutCycles) {
        talkState_ = TalkState::Idle;
        return Reply::NoData;
      }
      return Reply::NotYet;
    case TalkState::HaveByte:
    case TalkState::HaveLast: {
      const bool last = talkState_ == TalkState::HaveLast;
      *byte = replyByte_;
      talkState_ = TalkState::Idle;
      return last ? Reply::LastByte : Reply::Byte;
    }
    case TalkState::NoData:
      talkState_ = TalkState::Idle;
      return Reply::NoData;
  }
  return Reply::NoData;
}

bool SerialByteLink::takeEvent(Message* out) {
  if (events_.empty()) return false;
  *out = events_.front();
  events_.pop_front();
  return true;
}

void SerialByteLink::reply(uint8_t byte, bool last) {
  if (talkState_ != TalkState::Waiting) return;  // nobody asks any more
  replyByte_ = byte;
  talkState_ = last ? TalkState::HaveLast : TalkState::HaveByte;
}

void SerialByteLink::replyNoData() {
  if (talkState_ == TalkState::Waiting) talkState_ = TalkState::NoData;
}

}  // namespace pw::emu
