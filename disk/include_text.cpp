#include "disk/include_text.h"

#include "base/hex.h"

namespace pw {

namespace {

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

// How one assembler writes comments, the (commented) byte tables and constants.
struct Dialect {
  std::string_view comment;  // starts a comment that runs to the end of the line
  std::string_view bytes;    // the data directive shown in the commented tables
  std::string_view constantBefore;  // in front of the name
  std::string_view constantIs;      // between name and value
  bool liveTableLabels;             // the five table names as labels (classic text only)
};

const Dialect& dialectOf(IncludeSyntax syntax) {
  static const Dialect tass{";", ".BYTE", "", " = ", true};
  static const Dialect acme{";", "!BYTE", "", " = ", false};
  static const Dialect ca65{";", ".BYTE", "", " = ", false};
  static const Dialect dasm{";", "DC.B", "", " EQU ", false};
  static const Dialect kick{"//", ".byte", ".const ", " = ", false};
  switch (syntax) {
    case IncludeSyntax::Tass64: break;
    case IncludeSyntax::Acme: return acme;
    case IncludeSyntax::Ca65: return ca65;
    case IncludeSyntax::Dasm: return dasm;
    case IncludeSyntax::KickAss: return kick;
  }
  return tass;
}

struct SyntaxName {
  IncludeSyntax syntax;
  const char* name;
};
constexpr SyntaxName kSyntaxNames[] = {{IncludeSyntax::Tass64, "64tass"},
                                       {IncludeSyntax::Acme, "acme"},
                                       {IncludeSyntax::Ca65, "ca65"},
                                       {IncludeSyntax::Dasm, "dasm"},
                                       {IncludeSyntax::KickAss, "kickass"}};

}  // namespace

std::optional<IncludeSyntax> includeSyntaxNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& n : kSyntaxNames) {
    if (lower == n.name) return n.syntax;
  }
  return std::nullopt;
}

const char* includeSyntaxName(IncludeSyntax syntax) {
  for (const auto& n : kSyntaxNames) {
    if (n.syntax == syntax) return n.name;
  }
  return "64tass";
}

std::vector<std::string> includeTextLines(const std::vector<IncludeFile>& files, IncludeSyntax syntax) {
  const Dialect& d = dialectOf(syntax);
  const std::string_view c = d.comment;
  const std::string tableLine = line(c, "        ", d.bytes, " ");  // "; .BYTE " in the classic text
  const auto heading = [&d, c](std::string_view name) { return d.liveTableLabels ? std::string(name) : line(c, name); };
  const auto constant = [&d](std::string_view name, const std::string& i, const std::string& value) {
    return line(d.constantBefore, name, i, d.constantIs, value);
  };
  std::vector<std::string> out;
  out.reserve(40 + 10 * files.size());
  for (const std::string_view text : {
           "SOME INFO FOR LOADER...  THIS DATA ADDED ALSO",
           "ON THE TRACK $12 SECT $02 IN ORDER:",
           "OFFSET 0 - STARTTRACK FILES",
           "OFFSET 50 - STARTSECT FILES",
           "OFFSET 100 - BLOCKS LENGTH FILES",
           "OFFSET 150 - LO BYTE LOAD ADRESS OF FILE",
           "OFFSET 200 - HI BYTE LOAD ADRESS OF FILE",
           "OFFSET 250 - \"PWIL=\" AND AT 255 THE INTERLEAVE OF THE DISK",
           "HOW YOU SEE - 50 FILES PER ONE SIDE FOR TRACKMO",
           "WOULD IT BE SAVED - THATS ENOUGHT I HOPE :)",
           "YOU CAN USE THIS DATA FROM THIS FILE - OR FROM DISK TRACK 18 SECTOR 2",
           "GOOD LUCK! :)",
       })
    out.push_back(line(c, text));
  out.insert(out.end(), {"", heading("TBTRCK"), ""});
  addPerFile(out, files, [&](const IncludeFile& f, const std::string&) {
    return line(tableLine, "$", hexDigits(f.facts.track, 2), "   ", c, " START TRACK FROM : ", f.name);
  });
  addEmpty(out, 3);
  out.insert(out.end(), {heading("TBSECT"), ""});
  addPerFile(out, files, [&](const IncludeFile& f, const std::string&) {
    return line(tableLine, "$", hexDigits(f.facts.sector, 2), "   ", c, " START SECTOR FROM : ", f.name);
  });
  addEmpty(out, 3);
  out.insert(out.end(), {heading("TBLENBLCK"), ""});
  addPerFile(out, files, [&](const IncludeFile& f, const std::string&) {
    return line(tableLine, std::to_string(f.facts.blocks), "   ", c, " LENGTH BLOCKS OF FILE : ", f.name);
  });
  addEmpty(out, 3);
  out.insert(out.end(), {line(c, "LOADADDRES OF FILES"), "", heading("TBLOWLDAD"), ""});
  addPerFile(out, files, [&](const IncludeFile& f, const std::string& i) {
    const std::string a = hexDigits(f.facts.loadAddress, 4);
    return line(tableLine, "$", a.substr(2), "  ", c, " ($", a, ") LOW BYTE OF LOAD ADRESS FILE", i, " -> ", f.name);
  });
  out.insert(out.end(), {"", heading("TBHILDAD"), ""});
  addPerFile(out, files, [&](const IncludeFile& f, const std::string& i) {
    const std::string a = hexDigits(f.facts.loadAddress, 4);
    return line(tableLine, "$", a.substr(0, 2), "  ", c, " ($", a, ")  HI BYTE OF LOAD ADRESS FILE", i, " -> ", f.name);
  });
  addEmpty(out, 4);
  addPerFile(out, files, [&](const IncludeFile& f, const std::string& i) {
    return line(constant("STARTTRCK_FILE", i, line("$", hexDigits(f.facts.track, 2))), "  ", c, " ", f.name);
  });
  addEmpty(out, 1);
  addPerFile(out, files, [&](const IncludeFile& f, const std::string& i) {
    return line(constant("STARTSECT_FILE", i, line("$", hexDigits(f.facts.sector, 2))), "  ", c, " ", f.name);
  });
  addEmpty(out, 1);
  addPerFile(out, files, [&](const IncludeFile& f, const std::string& i) {
    return line(constant("LDADR_FILE", i, line("$", hexDigits(f.facts.loadAddress, 4))), "  ", c, " ", f.name);
  });
  addEmpty(out, 1);
  addPerFile(out, files, [&](const IncludeFile& f, const std::string& i) {
    return line(constant("LENBLK_FILE", i, std::to_string(f.facts.blocks)), "   ", c, " LENGTH BLOCKS OF FILE : ",
                f.name);
  });
  // A labelled file is named by its label too, so inserting a part does not
  // shift the names a demo uses.
  for (const IncludeFile& f : files) {
    if (f.label.empty()) continue;
    addEmpty(out, 1);
    out.push_back(line(constant("STARTTRCK_", f.label, line("$", hexDigits(f.facts.track, 2))), "  ", c, " ", f.name));
    out.push_back(line(constant("STARTSECT_", f.label, line("$", hexDigits(f.facts.sector, 2))), "  ", c, " ", f.name));
    out.push_back(line(constant("LDADR_", f.label, line("$", hexDigits(f.facts.loadAddress, 4))), "  ", c, " ", f.name));
    out.push_back(line(constant("LENBLK_", f.label, std::to_string(f.facts.blocks)), "   ", c, " ", f.name));
  }
  // The indicator sector of a side the change-disk engine waits for, and the
  // bytes it must find there, for the engine's source.
  for (const IncludeFile& f : files) {
    if (f.indicatorText.empty()) continue;
    addEmpty(out, 1);
    out.push_back(line(constant("TRACK_INDICATOR", "", line("$", hexDigits(f.facts.track, 2))), "  ", c,
                       " THE SIDE'S INDICATOR SECTOR: ", f.name));
    out.push_back(line(constant("SECT_INDICATOR", "", line("$", hexDigits(f.facts.sector, 2)))));
    out.push_back(line(constant("INDICATOR_LENGTH", "", std::to_string(f.indicatorText.size())), "   ", c,
                       " BYTES OF THE UNIQUE TEXT, ITS ENDING 0 INCLUDED"));
    for (std::size_t k = 0; k < f.indicatorText.size(); ++k)
      out.push_back(constant("INDICATOR_BYTE", std::to_string(k), line("$", hexDigits(f.indicatorText[k], 2))));
    break;
  }
  return out;
}

std::string includeText(const std::vector<IncludeFile>& files, IncludeSyntax syntax) {
  std::string text;
  const auto lines = includeTextLines(files, syntax);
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
