#pragma once
// The camera set (stub: an empty object until the cameras are built).
class CCameraSet {
public:
    CCameraSet() {}
    ~CCameraSet() {}
};
