#pragma once

class HitStore;

// The claim of one user on a HitStore, for as long as the lease lives: made on the
// thread that starts the work, moved into the work, and given back where the work
// ends, or wherever the lease is dropped unused. An empty lease holds nothing.
class StoreLease
{
public:
    StoreLease() = default;
    // Claims the store; an empty lease while another user holds it.
    static StoreLease take(HitStore &store);

    ~StoreLease() { giveBack(); }
    StoreLease(StoreLease &&other) noexcept : m_store(other.m_store) { other.m_store = nullptr; }
    StoreLease &operator=(StoreLease &&other) noexcept;
    StoreLease(const StoreLease &) = delete;
    StoreLease &operator=(const StoreLease &) = delete;

    explicit operator bool() const { return m_store != nullptr; }
    // The store held, null when none is.
    HitStore *store() const { return m_store; }
    // Gives the store back before the lease ends.
    void giveBack();

private:
    explicit StoreLease(HitStore *store) : m_store(store) {}

    HitStore *m_store = nullptr;
};
