// What a seam keeps for a call a test scripts: the calls as they were made, and the answers the
// next calls give instead of asking the user, in order.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

template <class Call, class Answer> class ScriptedCalls {
public:
    // Records the call; the next scripted answer, or none.
    std::optional<Answer> record(Call call)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::move(call));
        if (m_answers.empty()) return std::nullopt;
        Answer answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }
    void script(Answer answer)
    {
        std::lock_guard lock(m_lock);
        m_answers.push_back(std::move(answer));
    }
    std::vector<Call> calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_calls.clear();
        m_answers.clear();
    }

private:
    std::mutex m_lock;
    std::deque<Answer> m_answers;
    std::vector<Call> m_calls;
};
