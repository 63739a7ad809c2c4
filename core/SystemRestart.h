#pragma once

// The computer's restart, the one action a test must never let happen.
// Start-up makes the system's one and hands it down; a test hands in its
// own and sees whether it was asked.
class SystemRestart {
public:
    virtual ~SystemRestart();
    // True when the system accepted the request.
    virtual bool restart() = 0;
};

// Enables the shutdown privilege of the process and asks the system to
// restart.
class SystemRestartRequest : public SystemRestart {
public:
    bool restart() override;
};
