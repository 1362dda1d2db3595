#pragma once
// The boxes and keypads that serve the whole program.

class WarnBox;
class ChooseBox;
class PasswordBox;
class NumberInput;
class NumCharInput;

extern WarnBox* gpWarnBox;
extern ChooseBox* gpChooseBox;
extern PasswordBox* gpPasswordBox;
extern NumberInput* gpNumPad;
extern NumCharInput* gpNumCharPad;
