#pragma once
// One System V semaphore guarding one shared frame: 1 free, 0 taken.

class CNT_Semaphore {
public:
    explicit CNT_Semaphore(int key);

    // Gets or makes the set of n semaphores (mode 0600, ours; a set of another
    // user or a wider mode is removed and made anew) and sets semaphore 0 to 1.
    // Returns the set id, -1 on failure.
    int create_sem(int n);

    // Takes the semaphore (with undo on exit), waiting at most `timeoutMs`;
    // a negative time-out waits without end. True when taken or when there is
    // no set.
    bool P_sem(int timeoutMs = -1);
    // Gives it back (with undo on exit, pairing P_sem).
    void V_sem();
    // Raises it by one with undo on exit: frees a semaphore a departed client held.
    void retInitPV();
    // Its present value, -1 when unknown.
    int value() const;
    // Removes the set.
    void remove();

    int key() const { return m_Key; }
    int semid() const { return m_SemId; }

private:
    int m_Key;
    int m_SemId = -1;
};
