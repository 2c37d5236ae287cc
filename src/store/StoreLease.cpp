/*
 * Claims a HitStore through take() and gives it back at most once: giveBack() nulls the pointer
 * before calling give().
 */
#include "StoreLease.h"

#include "HitStore.h"

#include <utility>

StoreLease StoreLease::take(HitStore &store)
{
    return store.take() ? StoreLease(&store) : StoreLease();
}

StoreLease &StoreLease::operator=(StoreLease &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_store = std::exchange(other.m_store, nullptr);
    }
    return *this;
}

void StoreLease::giveBack()
{
    if (m_store)
        std::exchange(m_store, nullptr)->give();
}
