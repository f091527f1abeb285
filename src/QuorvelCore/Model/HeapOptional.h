#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace Quorvel {

// An optional value kept on the heap: when absent it takes the room of a pointer. A control's
// three actions and its check are mostly absent (a button runs one action, a readout none), and a
// deck at the message limit holds about 11,000 controls in every copy alive at once: held in
// place they took four fifths of each control's room. Copies are deep and compare by value, as
// std::optional's do, and it reads and assigns as std::optional does.
template<typename T> class HeapOptional {
public:
    HeapOptional() noexcept = default;
    HeapOptional(std::nullopt_t) noexcept {}
    HeapOptional(const T &value) : m_value(std::make_unique<T>(value)) {}
    HeapOptional(T &&value) : m_value(std::make_unique<T>(std::move(value))) {}
    HeapOptional(const std::optional<T> &value)
        : m_value(value ? std::make_unique<T>(*value) : nullptr)
    {
    }
    HeapOptional(std::optional<T> &&value)
        : m_value(value ? std::make_unique<T>(std::move(*value)) : nullptr)
    {
    }
    HeapOptional(const HeapOptional &other)
        : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr)
    {
    }
    HeapOptional(HeapOptional &&other) noexcept = default;
    ~HeapOptional() = default;

    HeapOptional &operator=(const HeapOptional &other)
    {
        if (this != &other)
            m_value = other.m_value ? std::make_unique<T>(*other.m_value) : nullptr;
        return *this;
    }
    HeapOptional &operator=(HeapOptional &&other) noexcept = default;

    bool has_value() const noexcept { return m_value != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    const T &operator*() const { return *m_value; }
    T &operator*() { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    T *operator->() { return m_value.get(); }

    const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    template<typename U> T value_or(U &&fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { m_value.reset(); }
    template<typename... Args> T &emplace(Args &&...args)
    {
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }

    // A copy, for what takes a std::optional.
    operator std::optional<T>() const
    {
        return m_value ? std::optional<T>(*m_value) : std::nullopt;
    }

    friend bool operator==(const HeapOptional &a, const HeapOptional &b)
    {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const HeapOptional &a, std::nullopt_t) { return !a; }
    friend bool operator==(const HeapOptional &a, const T &b) { return a && *a == b; }
    friend bool operator==(const HeapOptional &a, const std::optional<T> &b)
    {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }

private:
    std::unique_ptr<T> m_value;
};

} // namespace Quorvel
