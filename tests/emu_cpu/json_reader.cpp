#include "json_reader.h"

#include <cctype>

namespace pw::test {

const JsonValue* JsonValue::find(std::string_view key) const {
  for (const auto& [name, value] : members)
    if (name == key) return &value;
  return nullptr;
}

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool parseDocument(JsonValue& out) {
    if (!parseValue(out)) return false;
    skipSpace();
    if (pos_ != text_.size()) return fail("trailing characters");
    return true;
  }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool fail(const char* what) {
    error_ = std::string(what) + " at offset " + std::to_string(pos_);
    return false;
  }
  void skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool expect(char c) {
    skipSpace();
    if (pos_ >= text_.size() || text_[pos_] != c) return fail("unexpected character");
    ++pos_;
    return true;
  }
  bool parseWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("unknown word");
    pos_ += word.size();
    return true;
  }
  bool parseString(std::string& out) {
    if (!expect('"')) return false;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c == '\\') {
        if (pos_ >= text_.size()) return fail("unterminated escape");
        c = text_[pos_++];
        if (c == 'n') c = '\n';
        else if (c == 't') c = '\t';
        else if (c == 'u') return fail("\\u escapes are not supported");
      }
      out.push_back(c);
    }
    if (pos_ >= text_.size()) return fail("unterminated string");
    ++pos_;
    return true;
  }
  bool parseNumber(int64_t& out) {
    bool negative = false;
    if (text_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
      return fail("bad number");
    int64_t value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
      value = value * 10 + (text_[pos_++] - '0');
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E'))
      return fail("only integers are supported");
    out = negative ? -value : value;
    return true;
  }
  bool parseValue(JsonValue& out) {
    skipSpace();
    if (pos_ >= text_.size()) return fail("unexpected end");
    const char c = text_[pos_];
    if (c == '{') {
      out.kind = JsonValue::Kind::Object;
      ++pos_;
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
      for (;;) {
        std::string key;
        if (!parseString(key) || !expect(':')) return false;
        out.members.emplace_back(std::move(key), JsonValue{});
        if (!parseValue(out.members.back().second)) return false;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        return expect('}');
      }
    }
    if (c == '[') {
      out.kind = JsonValue::Kind::Array;
      ++pos_;
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
      for (;;) {
        out.items.emplace_back();
        if (!parseValue(out.items.back())) return false;
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        return expect(']');
      }
    }
    if (c == '"') {
      out.kind = JsonValue::Kind::String;
      return parseString(out.text);
    }
    if (c == 't' || c == 'f') {
      out.kind = JsonValue::Kind::Bool;
      out.boolean = c == 't';
      return parseWord(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      out.kind = JsonValue::Kind::Null;
      return parseWord("null");
    }
    out.kind = JsonValue::Kind::Number;
    return parseNumber(out.number);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

JsonResult parseJson(std::string_view text) {
  Parser parser(text);
  JsonValue value;
  if (!parser.parseDocument(value)) return {std::nullopt, parser.error()};
  return {std::move(value), {}};
}

}  // namespace pw::test
