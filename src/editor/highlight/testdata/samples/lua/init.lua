-- Configuration module
local M = {}
local fmt = string.format

--[[ Long
comment ]]
M.defaults = { width = 80, tabs = false, ["key with space"] = 1 }

function M.setup(opts)
  opts = opts or {}
  for k, v in pairs(M.defaults) do
    if opts[k] == nil then opts[k] = v end
  end
  local s = [[
long string ]] .. [==[ with ]] inside ]==]
  return setmetatable(opts, { __index = M })
end

local function count(t)
  local n = 0
  for _ in ipairs(t) do n = n + 1 end
  return n, #t, 0x10, 3.5e2
end

print(fmt("%d items", count({1, 2, 3})), not true and nil, 'single')
return M
