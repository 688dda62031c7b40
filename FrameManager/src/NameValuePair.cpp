// Name-value list: pairs in insertion order, deleted with the list.
#include "framemanager/NameValuePair.h"

zq::md::INameValuePair* NameValuePairList::getAt(int index)
{
    if (index < 0 || index >= numPairs())
        return nullptr;
    return m_pairs[static_cast<size_t>(index)];
}

void NameValuePairList::append(zq::md::INameValuePair* pair)
{
    if (pair)
        m_pairs.push_back(pair);
}

NameValuePairList::~NameValuePairList()
{
    // Every pair this list holds was made as a NameValuePair.
    for (zq::md::INameValuePair* pair : m_pairs)
        delete static_cast<NameValuePair*>(pair);
}

void NameValuePairList::release()
{
    delete this;
}
