// The small key/value list handed out by getMetaData; the caller ends it with release().
#pragma once
#include <string>
#include <vector>

#include "orvane/FrameBuffer.h"

class NameValuePair : public zq::md::INameValuePair {
public:
    NameValuePair(const char* key, const char* value) : m_key(key ? key : ""), m_value(value ? value : "") {}
    virtual ~NameValuePair() = default;
    const char* key() override { return m_key.c_str(); }
    const char* value() override { return m_value.c_str(); }

private:
    std::string m_key;
    std::string m_value;
};

class NameValuePairList final : public zq::md::INameValuePairList {
public:
    NameValuePairList() = default;
    NameValuePairList(const NameValuePairList&) = delete;
    NameValuePairList& operator=(const NameValuePairList&) = delete;

    int numPairs() override { return static_cast<int>(m_pairs.size()); }
    zq::md::INameValuePair* getAt(int index) override;
    void release() override;
    // Takes ownership of the pair.
    void append(zq::md::INameValuePair* pair);

private:
    ~NameValuePairList();
    std::vector<zq::md::INameValuePair*> m_pairs;
};
