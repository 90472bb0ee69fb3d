/*
 * Builds the connection settings for several assistant clients from one address and token, as
 * indented JSON, TOML, a shell command or an install link. The forms share the server name and the
 * authorization value, and the JSON ones are encoded from json::Object values rather than pasted
 * together. Masking is a separate last step for display, so the snippets themselves carry the full
 * token.
 */
#include "ai/connector/connector_installer.h"

#include "core/json/json.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kServerName = QStringLiteral("tuvo-notes");

// Two spaces a level; the core encoder writes compact text only.
void indentInto(QString &out, const json::Value &value, int level) {
  const QString pad(2 * (level + 1), u' ');
  const QString close(2 * level, u' ');
  // Empty objects and arrays go to the encoder below, so they don't spread over several lines.
  if (value.isObject() && !value.toObject().isEmpty()) {
    out += u"{\n"_s;
    bool first = true;
    for (const auto &[key, member] : value.toObject()) {
      if (!first) out += u",\n"_s;
      first = false;
      // The key goes through the encoder too, which gives it quotes and escapes.
      out += pad + json::encode(json::Value(key)) + u": "_s;
      indentInto(out, member, level + 1);
    }
    out += u'\n' + close + u'}';
  } else if (value.isArray() && !value.toArray().isEmpty()) {
    out += u"[\n"_s;
    bool first = true;
    for (const json::Value &item : value.toArray()) {
      if (!first) out += u",\n"_s;
      first = false;
      out += pad;
      indentInto(out, item, level + 1);
    }
    out += u'\n' + close + u']';
  } else {
    out += json::encode(value);
  }
}

QString percentEncoded(const QByteArray &bytes, QByteArrayView keep) {
  QString out;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xC3 would be negative; as unsigned it gives "%C3".
    // Padding to two digits turns 0x0A into "%0A".
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || keep.contains(c))
      out += QChar(u);
    else
      out += u'%' + QString::number(u, 16).toUpper().rightJustified(2, u'0');
  }
  return out;
}

}  // namespace

json::Object ConnectorInstaller::httpConfig() const {
  return json::Object{{u"type"_s, u"http"_s}, {u"url"_s, url}, {u"headers"_s, json::Object{{u"Authorization"_s, authorization()}}}};
}

QString ConnectorInstaller::jsonSnippet() const {
  QString out;
  indentInto(out, json::Object{{u"mcpServers"_s, json::Object{{kServerName, httpConfig()}}}}, 0);
  return out;
}

QString ConnectorInstaller::codexSnippet() const {
  return u"[mcp_servers."_s + kServerName + u"]\n"_s + u"url = \""_s + url + u"\"\n"_s +
         u"http_headers = { Authorization = \""_s + authorization() + u"\" }\n"_s;
}

QString ConnectorInstaller::claudeCodeCommand() const {
  return u"claude mcp add --transport http --scope user "_s + kServerName + u' ' + url + u" --header \"Authorization: "_s +
         authorization() + u'"';
}

QString ConnectorInstaller::vsCodeLink() const {
  json::Object config{{u"name"_s, kServerName}};
  for (const auto &[key, value] : httpConfig()) config.insert(key, value);
  // The kept marks, with letters and digits, are the set JavaScript's encodeURIComponent leaves
  // alone.
  return u"vscode:mcp/install?"_s + percentEncoded(json::encodeUtf8(config), "-_.!~*'()");
}

QString ConnectorInstaller::cursorLink() const {
  const json::Object config{{u"url"_s, url}, {u"headers"_s, json::Object{{u"Authorization"_s, authorization()}}}};
  // Base64 may contain "+", "/" and "=", which have meanings of their own in a link, so they are
  // percent-encoded afterwards: "+" becomes "%2B".
  const QByteArray base64 = json::encodeUtf8(config).toBase64();
  return u"cursor://anysphere.cursor-deeplink/mcp/install?name="_s + kServerName + u"&config="_s +
         percentEncoded(base64, "-._~");
}

QString maskedSnippet(const QString &snippet, const QString &token) {
  // Replacing an empty string would put the mask between all the characters of the snippet.
  if (token.isEmpty()) return snippet;
  // A token too short to keep eight of its characters shown is hidden whole.
  const QString mask = token.size() > 8 ? token.left(5) + u"••••••••••••"_s + token.right(3) : u"••••••••••••"_s;
  QString shown = snippet;
  return shown.replace(token, mask);
}

}  // namespace tuvo
