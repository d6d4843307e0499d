#include "emu/rom/rom_traps.h"

namespace pw::emu {
namespace {

constexpr uint8_t kStatusNotPresent = 0x80;
constexpr uint8_t kStatusEoi = 0x40;  // the byte just read was the last
constexpr uint8_t kStatusTimeOut = 0x02;  // read time-out: the talker had nothing
constexpr uint16_t kAcptrWait = 0x00A5;  // the wait count of ACPTR's loop

SerialByteLink& linkOf(void* ctx) { return *static_cast<SerialByteLink*>(ctx); }

// The routine's work is done: return to the caller as its RTS would.
template <class Machine>
void returnFromSubroutine(Machine& m, uint8_t (*peekStack)(const Machine&, uint16_t)) {
  const uint8_t lo = peekStack(m, static_cast<uint16_t>(0x0100 | static_cast<uint8_t>(m.cpu.s + 1)));
  const uint8_t hi = peekStack(m, static_cast<uint16_t>(0x0100 | static_cast<uint8_t>(m.cpu.s + 2)));
  m.cpu.s = static_cast<uint8_t>(m.cpu.s + 2);
  m.cpu.jumpTo(static_cast<uint16_t>(((hi << 8) | lo) + 1));
}

uint8_t c64Stack(const C64& m, uint16_t addr) { return m.peekRam(addr); }
uint8_t driveStack(const Drive1541& m, uint16_t addr) { return m.peek(addr); }

void c64Return(C64& m) {
  m.cpu.p = static_cast<uint8_t>(m.cpu.p & ~M6502::C);
  returnFromSubroutine(m, c64Stack);
}
void setStatus(C64& m, uint8_t bits) {
  m.pokeRam(rom::kStatus, static_cast<uint8_t>(m.peekRam(rom::kStatus) | bits));
}

// ---- C64 KERNAL: serial bus byte routines ---------------------------------
// A device that does not answer a byte sent under ATN: the KERNAL ORs "device not present"
// into the status and returns with that value's flags, so N is set.
void notPresent(C64& m) {
  setStatus(m, kStatusNotPresent);
  m.cpu.p = static_cast<uint8_t>((m.cpu.p & ~M6502::Z) | M6502::N);
}
bool trapListen(void* ctx, C64& m) {
  if (!linkOf(ctx).listen(m.cpu.a)) notPresent(m);
  c64Return(m);
  return true;
}
bool trapTalk(void* ctx, C64& m) {
  if (!linkOf(ctx).talk(m.cpu.a)) notPresent(m);
  c64Return(m);
  return true;
}
// SECOND and TKSA send the secondary address under ATN to the device addressed before; a
// device that is there holds DATA low, which the routine's last read of the port leaves in N.
bool trapSecond(void* ctx, C64& m) {
  SerialByteLink& link = linkOf(ctx);
  if (link.listening()) {
    link.second(m.cpu.a);
    m.cpu.p = static_cast<uint8_t>(m.cpu.p & ~M6502::N);
  } else {
    notPresent(m);
  }
  c64Return(m);
  return true;
}
bool trapTksa(void* ctx, C64& m) {
  SerialByteLink& link = linkOf(ctx);
  if (link.talking()) link.tksa(m.cpu.a);
  else notPresent(m);
  c64Return(m);
  return true;
}
bool trapCiout(void* ctx, C64& m) {
  SerialByteLink& link = linkOf(ctx);
  if (!link.listening()) setStatus(m, kStatusNotPresent);
  link.ciout(m.cpu.a);
  c64Return(m);
  return true;
}
bool trapUnlsn(void* ctx, C64& m) {
  linkOf(ctx).unlisten();
  c64Return(m);
  return true;
}
bool trapUntlk(void* ctx, C64& m) {
  linkOf(ctx).untalk();
  c64Return(m);
  return true;
}
bool trapAcptr(void* ctx, C64& m) {
  uint8_t byte = 0;
  switch (linkOf(ctx).acptr(m.cycles(), &byte)) {
    case SerialByteLink::Reply::NotYet:
      // Let the ROM's wait loop run a few cycles and come back here.
      m.pokeRam(kAcptrWait, 0xFF);
      m.pokeRam(kAcptrWait + 1, 0xFF);
      return false;
    case SerialByteLink::Reply::Byte:
      m.cpu.a = byte;
      break;
    case SerialByteLink::Reply::LastByte:
      m.cpu.a = byte;
      setStatus(m, kStatusEoi);
      break;
    case SerialByteLink::Reply::NoData:
      m.cpu.a = 0;
      setStatus(m, kStatusTimeOut);
      break;
  }
  m.cpu.p = static_cast<uint8_t>((m.cpu.p & ~(M6502::Z | M6502::N)) | (m.cpu.a == 0 ? M6502::Z : 0) |
                                 (m.cpu.a & 0x80 ? M6502::N : 0));
  c64Return(m);
  return true;
}

// ---- drive DOS: the other end of the link -----------------------------------
bool trapSerGet(void* ctx, Drive1541& m) {
  SerialByteLink::Message msg{};
  if (!linkOf(ctx).takeEvent(&msg)) return false;  // the ROM's CLC / RTS: nothing
  m.cpu.a = static_cast<uint8_t>(msg.kind);
  m.cpu.x = msg.data;
  m.cpu.p = static_cast<uint8_t>(m.cpu.p | M6502::C);
  returnFromSubroutine(m, driveStack);
  return true;
}
bool trapSerPut(void* ctx, Drive1541& m) {
  linkOf(ctx).reply(m.cpu.a, (m.cpu.p & M6502::C) != 0);
  returnFromSubroutine(m, driveStack);
  return true;
}
bool trapSerNone(void* ctx, Drive1541& m) {
  linkOf(ctx).replyNoData();
  returnFromSubroutine(m, driveStack);
  return true;
}

}  // namespace

bool loadDriveRom(Drive1541& drive) { return drive.loadRom(driveRomImage()); }

bool loadC64Roms(C64& c64) { return c64.loadRom(c64BasicRomImage(), c64KernalRomImage()); }

void installDriveTraps(Drive1541& drive, SerialByteLink& link) {
  // Steady: with no message waiting it changes nothing, and only the C64's traps (which
  // bring the drive up to date first) put messages in, so the DOS idle loop may be skipped.
  drive.setTrap(rom::kDriveSerGet, trapSerGet, &link, true);
  drive.setTrap(rom::kDriveSerPut, trapSerPut, &link);
  drive.setTrap(rom::kDriveSerNone, trapSerNone, &link);
}

void installC64Traps(C64& c64, SerialByteLink& link) {
  c64.setTrap(rom::kListen, trapListen, &link);
  c64.setTrap(rom::kTalk, trapTalk, &link);
  c64.setTrap(rom::kSecond, trapSecond, &link);
  c64.setTrap(rom::kTksa, trapTksa, &link);
  c64.setTrap(rom::kCiout, trapCiout, &link);
  c64.setTrap(rom::kUnlsn, trapUnlsn, &link);
  c64.setTrap(rom::kUntlk, trapUntlk, &link);
  c64.setTrap(rom::kAcptr, trapAcptr, &link);
}

bool attachRomLayers(MachinePair& pair, SerialByteLink& link) {
  if (!loadDriveRom(pair.drive) || !loadC64Roms(pair.c64)) return false;
  installDriveTraps(pair.drive, link);
  installC64Traps(pair.c64, link);
  link.attached = &pair.driveAttached;
  pair.reset();
  return true;
}

}  // namespace pw::emu
