#pragma once
// The engine settings: section "Config" of pConfig.

// The renderer's texture switches that the settings may change. The caller
// passes the current ones; keys that are missing leave them as they are.
struct tagRENDERSWITCHES {
    bool bDisableDXT;
    bool bDisablePVR;
    bool bDisableATC;
    bool bDisableETC;
    bool bForcePOW2;
};

// Reads "DIPSW", "LangID", "Encoding", the texture switches, "RTXSize",
// "RTYSize", "ShadowRTXSize" and "ShadowRTYSize" from pConfig, in that order.
// Missing keys keep the current values, except the shadow target sizes,
// which default to 8.
void ReadEngineConfig(tagRENDERSWITCHES& switches);
