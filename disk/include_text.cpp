#include "disk/include_text.h"

#include "files/display_text.h"

namespace pw {

namespace {

// hex2/hex4 without the dollar sign.
std::string hexDigits(unsigned value, int minDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 && n < 8);
  while (n < minDigits) buf[n++] = '0';
  std::string out(static_cast<std::size_t>(n), '0');
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = buf[n - 1 - i];
  return out;
}

template <typename... Parts>
std::string line(const Parts&... parts) {
  std::string out;
  out.reserve((std::string_view(parts).size() + ...));
  (out.append(std::string_view(parts)), ...);
  return out;
}

void addEmpty(std::vector<std::string>& out, int count) { out.insert(out.end(), static_cast<std::size_t>(count), std::string()); }

template <typename LineOf>
void addPerFile(std::vector<std::string>& out, const std::vector<IncludeFile>& files, LineOf lineOf) {
  for (std::size_t i = 0; i < files.size(); ++i) out.push_back(lineOf(files[i], std::to_string(i)));
}

}  // namespace

std::vector<std::string> includeTextLines(const std::vector<IncludeFile>& files) {
  std::vector<std::string> out;
  out.reserve(40 + 10 * files.size());
  out.insert(out.end(), {
      ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO",
      ";ON THE TRACK $12 SECT $02 IN ORDER:",
      ";OFFSET 0 - STARTTRACK FILES",
      ";OFFSET 50 - STARTSECT FILES",
      ";OFFSET 100 - BLOCKS LENGTH FILES",
      ";OFFSET 150 - LO BYTE LOAD ADRESS OF FILE",
      ";OFFSET 200 - HI BYTE LOAD ADRESS OF FILE",
      ";HOW YOU SEE - 50 FILES PER ONE SIDE FOR TRACKMO",
      ";WOULD IT BE SAVED - THATS ENOUGHT I HOPE :)",
      ";YOU CAN USE THIS DATA FROM THIS FILE - OR FROM DISK TRACK 18 SECTOR 2",
      ";GOOD LUCK! :)",
      "",
      "TBTRCK",
      "",
  });
  addPerFile(out, files, [](const IncludeFile& f, const std::string&) {
    return line(";        .BYTE $", hexDigits(f.facts.track, 2), "   ; START TRACK FROM : ", f.name);
  });
  addEmpty(out, 3);
  out.insert(out.end(), {"TBSECT", ""});
  addPerFile(out, files, [](const IncludeFile& f, const std::string&) {
    return line(";        .BYTE $", hexDigits(f.facts.sector, 2), "   ; START SECTOR FROM : ", f.name);
  });
  addEmpty(out, 3);
  out.insert(out.end(), {"TBLENBLCK", ""});
  addPerFile(out, files, [](const IncludeFile& f, const std::string&) {
    return line(";        .BYTE ", std::to_string(f.facts.blocks), "   ; LENGTH BLOCKS OF FILE : ", f.name);
  });
  addEmpty(out, 3);
  out.insert(out.end(), {";LOADADDRES OF FILES", "", "TBLOWLDAD", ""});
  addPerFile(out, files, [](const IncludeFile& f, const std::string& i) {
    const std::string a = hexDigits(f.facts.loadAddress, 4);
    return line(";        .BYTE $", a.substr(2), "  ; ($", a, ") LOW BYTE OF LOAD ADRESS FILE", i, " -> ", f.name);
  });
  out.insert(out.end(), {"", "TBHILDAD", ""});
  addPerFile(out, files, [](const IncludeFile& f, const std::string& i) {
    const std::string a = hexDigits(f.facts.loadAddress, 4);
    return line(";        .BYTE $", a.substr(0, 2), "  ; ($", a, ")  HI BYTE OF LOAD ADRESS FILE", i, " -> ", f.name);
  });
  addEmpty(out, 4);
  addPerFile(out, files, [](const IncludeFile& f, const std::string& i) {
    return line("STARTTRCK_FILE", i, " = $", hexDigits(f.facts.track, 2), "  ; ", f.name);
  });
  addEmpty(out, 1);
  addPerFile(out, files, [](const IncludeFile& f, const std::string& i) {
    return line("STARTSECT_FILE", i, " = $", hexDigits(f.facts.sector, 2), "  ; ", f.name);
  });
  addEmpty(out, 1);
  addPerFile(out, files, [](const IncludeFile& f, const std::string& i) {
    return line("LDADR_FILE", i, " = $", hexDigits(f.facts.loadAddress, 4), "  ; ", f.name);
  });
  addEmpty(out, 1);
  addPerFile(out, files, [](const IncludeFile& f, const std::string& i) {
    return line("LENBLK_FILE", i, " = ", std::to_string(f.facts.blocks), "   ; LENGTH BLOCKS OF FILE : ", f.name);
  });
  return out;
}

std::string includeText(const std::vector<IncludeFile>& files) {
  std::string text;
  const auto lines = includeTextLines(files);
  std::size_t size = lines.size();
  for (const auto& l : lines) size += l.size();
  text.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace pw
