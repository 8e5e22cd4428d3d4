#pragma once

// The user's answer to a held permission prompt. "No decision" is a distinct
// outcome and is written as std::optional<PermissionDecision> where it occurs.
enum class PermissionDecision { allow, alwaysAllow, deny };
