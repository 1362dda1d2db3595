#pragma once
// One shared live frame: an I420 picture in a System V segment.

class CNT_Semaphore;

struct VideoShareInfo {
    int cameraid = 0;
    int width = 0;
    int height = 0;
    int size = 0;                  // width * height * 3 / 2
    int shmid = -1;
    int semid = -1;
    void* address = nullptr;       // attached in this process
    CNT_Semaphore* semaphore = nullptr;
    int fps = 0;
};
