#Requires -Version 7
<#
.SYNOPSIS
  Deploys the notes service.
#>
[CmdletBinding()]
param(
    [Parameter(Mandatory = $true)][string]$Environment,
    [int]$Retries = 3
)

$ErrorActionPreference = 'Stop'
$config = Get-Content -Path "./config/$Environment.json" | ConvertFrom-Json

function Invoke-Deploy {
    param([string]$Target)
    for ($i = 1; $i -le $Retries; $i++) {
        try {
            Write-Host "Deploying to $Target (attempt $i of $($Retries))" -ForegroundColor Green
            Invoke-RestMethod -Uri $config.url -Method Post -Body (@{ target = $Target } | ConvertTo-Json)
            return $true
        } catch [System.Net.WebException] {
            Write-Warning $_.Exception.Message
            Start-Sleep -Seconds (2 * $i)
        }
    }
    return $false
}

$hash = @{ Name = 'notes'; Count = 0x10 }
$here = @"
Environment: $Environment
"@
if (-not (Invoke-Deploy -Target $config.host)) { exit 1 }
Get-ChildItem *.log | Where-Object { $_.Length -gt 1MB } | Remove-Item -WhatIf
