/*
 * Wraps one System V semaphore set as a lock between processes. create_sem has to come first: it
 * stores the set id that the other methods work on, and while that id is -1 P_sem reports success
 * without waiting and V_sem does nothing. A holder puts its work between P_sem and V_sem, which
 * change semaphore 0 by -1 and +1.
 */
#include "network/cnt_semaphore.h"

#include <cerrno>
#include <ctime>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

namespace {
// semctl takes its fourth argument as this union, which the calling program has to define itself.
union SemArg {
    int val;
    struct semid_ds* buf;
    unsigned short* array;
};

// A set we may trust: ours, readable and writable by us only, of n semaphores.
bool Trusted(int id, int n)
{
    struct semid_ds ds {};
    SemArg arg;
    arg.buf = &ds;
    if (semctl(id, 0, IPC_STAT, arg) != 0)
        return false;
    return ds.sem_perm.uid == geteuid() && (ds.sem_perm.mode & 0777) == 0600
        && static_cast<int>(ds.sem_nsems) == n;
}
}  // namespace

CNT_Semaphore::CNT_Semaphore(int key)
    : m_Key(key)
{
}

int CNT_Semaphore::create_sem(int n)
{
    int id = semget(m_Key, n, IPC_CREAT | 0600);
    if (id != -1 && !Trusted(id, n)) {
        SemArg arg;
        arg.val = 0;
        semctl(id, 0, IPC_RMID, arg);
        // IPC_EXCL makes this fail rather than accept a set that another process made under the
        // key since the removal.
        id = semget(m_Key, n, IPC_CREAT | IPC_EXCL | 0600);
    } else if (id == -1 && errno != ENOENT) {
        // A set under this key we may not even look at: take it away if we can.
        const int old = semget(m_Key, 0, 0);
        if (old != -1) {
            SemArg arg;
            arg.val = 0;
            semctl(old, 0, IPC_RMID, arg);
        }
        id = semget(m_Key, n, IPC_CREAT | IPC_EXCL | 0600);
    }
    if (id == -1)
        return -1;
    SemArg arg;
    arg.val = 1;
    if (semctl(id, 0, SETVAL, arg) == 0)
        m_SemId = id;
    return id;
}

bool CNT_Semaphore::P_sem(int timeoutMs)
{
    if (m_SemId == -1)
        return true;
    struct sembuf op {0, -1, SEM_UNDO};
    if (timeoutMs < 0) {
        // A signal ends semop with EINTR, so the wait starts again; another error, such as the set
        // being removed, gives false.
        while (semop(m_SemId, &op, 1) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    struct timespec ts;
    ts.tv_sec = timeoutMs / 1000;
    // 2500 ms becomes 2 s and 500000000 ns.
    ts.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    return semtimedop(m_SemId, &op, 1, &ts) == 0;
}

void CNT_Semaphore::V_sem()
{
    if (m_SemId == -1)
        return;
    struct sembuf op {0, 1, SEM_UNDO};
    semop(m_SemId, &op, 1);
}

void CNT_Semaphore::retInitPV()
{
    if (m_SemId == -1)
        return;
    struct sembuf op {0, 1, SEM_UNDO};
    semop(m_SemId, &op, 1);
}

int CNT_Semaphore::value() const
{
    if (m_SemId == -1)
        return -1;
    SemArg arg;
    arg.val = 0;
    return semctl(m_SemId, 0, GETVAL, arg);
}

void CNT_Semaphore::remove()
{
    if (m_SemId == -1)
        return;
    SemArg arg;
    arg.val = 0;
    semctl(m_SemId, 0, IPC_RMID, arg);
    m_SemId = -1;
}
