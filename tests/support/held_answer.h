#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nv::test {

// An answer the test holds back, standing in for a request: a coroutine that co_awaits
// wait() stays suspended until the test calls give(), which resumes every waiter at once,
// there and then. Waiters still suspended when it goes are resumed with T{}, so no frame is
// left behind.
template<typename T>
class HeldAnswer {
    struct State {
        std::vector<std::coroutine_handle<>> waiters;
        std::optional<T> value;
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { m_state->waiters.push_back(waiter); }
        T await_resume() const { return *m_state->value; }

    private:
        std::shared_ptr<State> m_state;
    };

    HeldAnswer() = default;
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;
    ~HeldAnswer()
    {
        if (waiting() > 0)
            give(T{});
    }

    Awaiter wait() const { return Awaiter(m_state); }
    int waiting() const { return static_cast<int>(m_state->waiters.size()); }

    void give(T value)
    {
        m_state->value = std::move(value);
        for (auto waiter : std::exchange(m_state->waiters, {}))
            waiter.resume();
    }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace nv::test
