#pragma once
// The machine I/O between the detection cycle and the I/O-board link: a shadow
// of the wanted outputs with their idle states and the spare output applied,
// the latched inputs with the spare input applied, input edges and the door.

class IOThread;

// Outputs, 0-based (physical output = index + 1); index 8 is the released
// output of a multi-detection step.
struct OutputIndex { enum : int { ClampInterlock = 0, EjectorInterlock = 1, Alarm = 2, Spare = 3,
                                  RegionNg1 = 4, RegionNg2 = 5, RegionNg3 = 6, RegionNg4 = 7 }; };
// Inputs, 0-based (physical input = index + 1); 4..7 trigger the multi-detection steps.
struct InputIndex { enum : int { MouldOpen = 0, SafetyDoor = 1, EjectorBack = 2, Spare = 3 }; };

class ControlPort
{
public:
    // Opens the port, turns every output off, publishes, starts the poll thread.
    ControlPort();
    ~ControlPort();

    // Sets the logical state of one output (0..8) in the shadow word only.
    void IOSetOut(int index, int on);
    void IOResetAllOut();
    // Hands the shadow word to the poll thread.
    void IOFlashOut();
    // 0/1: an output's driven level (shadow bit), or an input's active state.
    int IOState(int isOutput, int index);
    // 1 when input `index` has just passed into its active level; also watches
    // the safety door.
    int IOInTrigger(int index);

    char m_PrevIn[16];   // last level of each input
    int m_OutBits;       // levels to drive, bit i = output i+1
    int m_InBits;        // inputs as last taken, spare applied
    IOThread* m_Thread;
};
