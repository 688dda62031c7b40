// The XML documents the DLNA side writes from outside text: the control point's DIDL-Lite item for a
// file (its name, address and type) and the renderer's LastChange event (a controller's address).
// Each must parse as XML, and text that XML can carry must read back unchanged.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Corvex/AppleDLNAPlayer.h"
#include "Corvex/CXDMRDevice.h"

namespace {

// Whether every character is one XML 1.0 allows (valid UTF-8, no C0 controls but tab, LF and CR).
bool xmlCarries(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++i;
            continue;
        }
        const int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
        if (extra < 0 || c > 0xf4 || i + static_cast<size_t>(extra) >= text.size())
            return false;
        uint32_t code = c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            code = code << 6 | (d & 0x3f);
        }
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code == 0xfffe ||
            code == 0xffff)
            return false;
        i += extra + 1;
    }
    return true;
}

xmlDocPtr parse(const std::string& xml)
{
    return xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "fuzz.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

xmlNodePtr child(xmlNodePtr parent, const char* name)
{
    for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && std::string_view(reinterpret_cast<const char*>(n->name)) == name)
            return n;
    return nullptr;
}

std::string textOf(xmlNodePtr node)
{
    xmlChar* text = xmlNodeGetContent(node);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return out;
}

std::string attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = node ? xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)) : nullptr;
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three texts apart by NUL bytes (no name or address holds one): title, address, type.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < 3)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    parts.resize(3);
    const std::string& title = parts[0];
    const std::string& url = parts[1];
    const std::string& mime = parts[2];

    xmlDocPtr didl = parse(Corvex::AppleDLNAPlayer::didlForItem(title, url, mime));
    check(didl != nullptr);
    xmlNodePtr item = child(xmlDocGetRootElement(didl), "item");
    check(item != nullptr);
    xmlNodePtr titleNode = child(item, "title");
    xmlNodePtr res = child(item, "res");
    check(titleNode && res);
    if (xmlCarries(title))
        check(textOf(titleNode) == title);
    if (xmlCarries(url))
        check(textOf(res) == url);
    if (xmlCarries(mime))
        check(attribute(res, "protocolInfo") == "http-get:*:" + mime + ":*");
    xmlFreeDoc(didl);

    xmlDocPtr event = parse(Corvex::CXDMRDevice::transportLastChange(title, url, static_cast<int64_t>(size) * 997));
    check(event != nullptr);
    xmlNodePtr instance = child(xmlDocGetRootElement(event), "InstanceID");
    check(instance != nullptr);
    if (xmlCarries(url))
        check(attribute(child(instance, "AVTransportURI"), "val") == url);
    if (xmlCarries(title))
        check(attribute(child(instance, "TransportState"), "val") == title);
    xmlFreeDoc(event);
    return 0;
}
